#include "scratch_folder.h"

#include "base/codepage.h"
#include "base/files.h"
#include "base/system_function.h"
#include "base/temporary_file.h"
#include "base/utf8.h"
#include "base/wide_text.h"

#include <algorithm>

#include <windows.h>

namespace tvl::testing {
namespace {

std::u16string WidePath(const std::string& path) { return Utf16FromCp936(path); }
}  // namespace

ScratchFolder::ScratchFolder(std::string_view name) : path_(TemporaryFolderPath() + "\\" + std::string(name)) {
  RemoveTree(path_);
  ::CreateDirectoryW(Wide(WidePath(path_)), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

std::uint32_t FileAttributes(const std::string& path) { return ::GetFileAttributesW(Wide(WidePath(path))); }

bool FileExists(const std::string& path) {
  DWORD attributes = FileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD attributes = FileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<Bytes> FileBytes(const std::string& path) { return ReadWholeFile(path); }

void WriteFile(const std::string& path, std::string_view contents) { WriteWholeFile(path, AsBytes(contents)); }

void SetReadOnly(const std::string& path) { ::SetFileAttributesW(Wide(WidePath(path)), FILE_ATTRIBUTE_READONLY); }

std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(Wide(WidePath(path + "\\*")), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = Cp936FromUtf16(FromWide(found.cFileName));
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveTree(const std::string& path) {
  DWORD attributes = FileAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  std::u16string wide = WidePath(path);
  ::SetFileAttributesW(Wide(wide), FILE_ATTRIBUTE_NORMAL);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::DeleteFileW(Wide(wide));
    return;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (!::RemoveDirectoryW(Wide(wide))) ::DeleteFileW(Wide(wide));
    return;
  }
  for (const std::string& name : FolderEntries(path)) RemoveTree(path + "\\" + name);
  ::RemoveDirectoryW(Wide(wide));
}

bool MakeFolderLink(const std::string& link, const std::string& target) {
  const std::u16string wideLink = WidePath(link);
  auto isLink = [&wideLink] {
    const DWORD attributes = ::GetFileAttributesW(Wide(wideLink));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  };
  // Newer than the headers of this build allow; a directory link is flag 1.
  using CreateLink = BOOLEAN(WINAPI*)(const wchar_t*, const wchar_t*, DWORD);
  const auto createLink = SystemFunction<CreateLink>(L"kernel32.dll", "CreateSymbolicLinkW");
  if (createLink && createLink(Wide(wideLink), Wide(WidePath(target)), 1) && isLink()) return true;
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  const auto unixFileName = SystemFunction<UnixFileName>(L"kernel32.dll", "wine_get_unix_file_name");
  if (!unixFileName) return false;
  std::u16string command = u"/bin/ln -s";
  for (const std::u16string& path : {WidePath(target), wideLink}) {
    char* unixPath = unixFileName(Wide(path));
    if (!unixPath) return false;
    command += u" \"" + Utf16FromUtf8(unixPath) + u"\"";
    ::HeapFree(::GetProcessHeap(), 0, unixPath);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, Wide(command), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // Wine's handle of a Unix process does not wait for it to end; the link is looked for until it is there.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (isLink()) return true;
    ::Sleep(50);
  }
  return false;
}

std::string TemporaryFolderPath() {
  std::string path = Cp936FromUtf16(TemporaryFolder());
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

std::string OwnFolder() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
  std::string path = Cp936FromUtf16(std::u16string_view(FromWide(buffer), length));
  return path.substr(0, path.find_last_of('\\'));
}

}  // namespace tvl::testing
