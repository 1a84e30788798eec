#include "installer/unpack_archive.h"

#include "base/codepage.h"
#include "base/kernel_handles.h"
#include "base/unique_handle.h"
#include "base/utf8.h"
#include "installer/core/archive_entry_path.h"

#include <optional>
#include <string>
#include <vector>

#include <unzip.h>
// After unzip.h, which brings the declarations it builds on.
#include <iowin32.h>

#include <windows.h>

namespace tvl {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

struct UnzFileTraits {
  using Handle = unzFile;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::unzClose(handle); }
};
using UniqueUnzFile = UniqueHandle<UnzFileTraits>;

// The entry opened for reading; closing it is where minizip reports a CRC mismatch.
class OpenZipEntry {
 public:
  explicit OpenZipEntry(unzFile archive) : archive_(archive), open_(::unzOpenCurrentFile(archive) == UNZ_OK) {}
  OpenZipEntry(const OpenZipEntry&) = delete;
  OpenZipEntry& operator=(const OpenZipEntry&) = delete;
  ~OpenZipEntry() { close(); }

  explicit operator bool() const { return open_; }

  // True when the whole entry was read and its checksum matched.
  bool close() {
    if (!open_) return false;
    open_ = false;
    return ::unzCloseCurrentFile(archive_) == UNZ_OK;
  }

 private:
  unzFile archive_;
  bool open_;
};

constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr std::size_t kCopyBufferBytes = 64 * 1024;

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

bool IsFolder(const std::u16string& path) {
  DWORD attributes = ::GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates path and each missing parent, one level after the other.
bool CreateFolderChain(const std::u16string& path) {
  std::size_t at = 0;
  while (true) {
    at = path.find_first_of(u"\\/", at);
    std::u16string level = path.substr(0, at);
    // A drive ("C:") or the empty text before a leading separator is not a folder to create.
    bool isRootPart = level.empty() || level.back() == u':' || level == u"\\";
    if (!isRootPart && !IsFolder(level) && !::CreateDirectoryW(Wide(level), nullptr) && !IsFolder(level)) {
      return false;
    }
    if (at == std::u16string::npos) return true;
    ++at;
  }
}

struct EntryName {
  std::u16string relativePath;
  bool folder = false;
};

// The current entry's name, or nothing when it is unsafe or unreadable. Names are code-page-936 unless the
// entry says UTF-8.
std::optional<EntryName> CurrentEntryName(unzFile archive) {
  unz_file_info64 info{};
  if (::unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
  std::string raw(info.size_filename, '\0');
  if (::unzGetCurrentFileInfo64(archive, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr, 0) !=
      UNZ_OK) {
    return std::nullopt;
  }
  std::u16string name = (info.flag & kUtf8NameFlag) ? Utf16FromUtf8(raw) : Utf16FromCp936(raw);
  std::optional<std::u16string> path = SafeEntryPath(name);
  if (!path) return std::nullopt;
  bool folder = !name.empty() && (name.back() == u'/' || name.back() == u'\\');
  return EntryName{std::move(*path), folder};
}

// Every name is checked before anything is written, so a hostile archive leaves no trace.
bool AllEntryNamesSafe(unzFile archive) {
  for (int status = ::unzGoToFirstFile(archive); status != UNZ_END_OF_LIST_OF_FILE;
       status = ::unzGoToNextFile(archive)) {
    if (status != UNZ_OK || !CurrentEntryName(archive)) return false;
  }
  return true;
}

bool WriteCurrentEntry(unzFile archive, const std::u16string& target) {
  // Clearing the attributes first lets a read-only, hidden or system file be replaced.
  ::SetFileAttributesW(Wide(target), FILE_ATTRIBUTE_NORMAL);
  OpenZipEntry entry(archive);
  if (!entry) return false;
  {
    UniqueFile file(
        ::CreateFileW(Wide(target), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    std::vector<char> buffer(kCopyBufferBytes);
    while (true) {
      int read = ::unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (read < 0) return false;
      if (read == 0) break;
      DWORD done = 0;
      if (!::WriteFile(file.get(), buffer.data(), static_cast<DWORD>(read), &done, nullptr) ||
          done != static_cast<DWORD>(read)) {
        return false;
      }
    }
  }
  if (!entry.close()) return false;
  ::SetFileAttributesW(Wide(target), FILE_ATTRIBUTE_NORMAL);
  return true;
}

bool UnpackEntries(unzFile archive, const std::u16string& folder) {
  for (int status = ::unzGoToFirstFile(archive); status != UNZ_END_OF_LIST_OF_FILE;
       status = ::unzGoToNextFile(archive)) {
    if (status != UNZ_OK) return false;
    std::optional<EntryName> name = CurrentEntryName(archive);
    if (!name) return false;
    std::u16string target = folder + u'\\' + name->relativePath;
    if (name->folder) {
      if (!CreateFolderChain(target)) return false;
      continue;
    }
    // Archives without folder entries still unpack into their folders.
    std::size_t slash = target.rfind(u'\\');
    if (!CreateFolderChain(target.substr(0, slash))) return false;
    if (!WriteCurrentEntry(archive, target)) return false;
  }
  return true;
}

}  // namespace

bool UnpackArchive(std::string_view archivePath, std::string_view targetFolder) {
  if (archivePath.empty() || targetFolder.empty()) return false;
  std::u16string archiveName = Utf16FromCp936(archivePath);
  DWORD attributes = ::GetFileAttributesW(Wide(archiveName));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;

  std::u16string folder = Utf16FromCp936(targetFolder);
  while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  if (!CreateFolderChain(folder)) return false;

  zlib_filefunc64_def io{};
  ::fill_win32_filefunc64W(&io);
  UniqueUnzFile archive(::unzOpen2_64(archiveName.c_str(), &io));
  if (!archive) return false;
  if (!AllEntryNamesSafe(archive.get())) return false;
  return UnpackEntries(archive.get(), folder);
}

}  // namespace tvl
