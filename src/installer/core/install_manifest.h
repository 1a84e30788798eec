#pragma once
// The record of what the installer put into an install folder, kept in that folder, so that uninstalling takes
// away exactly that: files a person saved there later, and folders that still hold them, stay.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// The record's file name inside the install folder.
inline constexpr std::u16string_view kInstallManifestName = u"TvlInstall.lst";
// A record of a few thousand entries is some hundred kilobytes; a larger file is not one of ours and is not read.
inline constexpr std::uint64_t kMaxInstallManifestBytes = 16 * 1024 * 1024;

// Paths relative to the install folder, components joined by '\'.
struct InstallManifest {
  std::set<std::u16string> files;
  std::set<std::u16string> folders;

  // Adds what other holds: a reinstall keeps what the earlier one recorded.
  void merge(const InstallManifest& other);
};

// The recorded folders deepest first, so that each is tried after everything recorded inside it is gone.
std::vector<std::u16string> FoldersDeepestFirst(const InstallManifest& manifest);

// The record as UTF-8 text: a first line naming it, then one line a path, "F " before a file and "D " before a
// folder, each line ending in CR LF.
std::string InstallManifestText(const InstallManifest& manifest);

// The record read back. Nothing when the text is not such a record. A line whose path could reach outside the
// install folder (see SafeEntryPath) or that is not of either kind makes the whole record unreadable: the
// uninstaller then falls back on what it knows without one.
std::optional<InstallManifest> ParseInstallManifest(std::string_view text);

}  // namespace tvl
