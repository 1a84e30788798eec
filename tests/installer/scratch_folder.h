#pragma once
// A folder of the test's own under the temporary folder, emptied on creation and removed afterwards.

#include "base/bytes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvl::testing {

class ScratchFolder {
 public:
  // The same name gives the same folder, so that a child process of a death test finds its parent's.
  explicit ScratchFolder(std::string_view name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Code-page-936 path without a trailing backslash.
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const { return path_ + "\\" + std::string(relative); }

 private:
  std::string path_;
};

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
std::optional<Bytes> FileBytes(const std::string& path);
void WriteFile(const std::string& path, std::string_view contents);
void SetReadOnly(const std::string& path);
std::uint32_t FileAttributes(const std::string& path);

// Removes a file or a folder tree, read-only files included. A link is removed, never what it leads to.
void RemoveTree(const std::string& path);

// Makes link a symbolic link to the folder target; true once Windows reports link itself as a reparse point.
// Under Wine, whose CreateSymbolicLinkW makes nothing, it is a Unix symbolic link made by the system's ln.
bool MakeFolderLink(const std::string& link, const std::string& target);

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> FolderEntries(const std::string& path);

// The user's temporary folder without the trailing backslash.
std::string TemporaryFolderPath();

// The folder of the running test executable.
std::string OwnFolder();

}  // namespace tvl::testing
