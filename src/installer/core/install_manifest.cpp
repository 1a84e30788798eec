#include "installer/core/install_manifest.h"

#include "base/utf8.h"
#include "installer/core/archive_entry_path.h"

#include <algorithm>

namespace tvl {
namespace {

constexpr std::string_view kFirstLine = "TvlInstall files 1";
constexpr std::string_view kFileMark = "F ";
constexpr std::string_view kFolderMark = "D ";

std::size_t Depth(const std::u16string& path) { return std::count(path.begin(), path.end(), u'\\'); }

}  // namespace

void InstallManifest::merge(const InstallManifest& other) {
  files.insert(other.files.begin(), other.files.end());
  folders.insert(other.folders.begin(), other.folders.end());
}

std::vector<std::u16string> FoldersDeepestFirst(const InstallManifest& manifest) {
  std::vector<std::u16string> folders(manifest.folders.begin(), manifest.folders.end());
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::u16string& a, const std::u16string& b) { return Depth(a) > Depth(b); });
  return folders;
}

std::string InstallManifestText(const InstallManifest& manifest) {
  std::string text(kFirstLine);
  text += "\r\n";
  for (const auto& [mark, paths] : {std::pair{kFolderMark, &manifest.folders}, std::pair{kFileMark, &manifest.files}}) {
    for (const std::u16string& path : *paths) {
      text += mark;
      text += Utf8FromUtf16(path);
      text += "\r\n";
    }
  }
  return text;
}

std::optional<InstallManifest> ParseInstallManifest(std::string_view text) {
  InstallManifest manifest;
  bool first = true;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != kFirstLine) return std::nullopt;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    const bool file = line.substr(0, kFileMark.size()) == kFileMark;
    if (!file && line.substr(0, kFolderMark.size()) != kFolderMark) return std::nullopt;
    std::u16string path = Utf16FromUtf8(line.substr(kFileMark.size()));
    // Only a path written the way this record writes it: already in its safe, joined form.
    std::optional<std::u16string> safe = SafeEntryPath(path);
    if (!safe || *safe != path) return std::nullopt;
    (file ? manifest.files : manifest.folders).insert(std::move(path));
  }
  if (first) return std::nullopt;
  return manifest;
}

}  // namespace tvl
