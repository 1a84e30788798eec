// Removes the installed product: its shortcuts, its Run value and uninstall entry, and what the installer put
// into the install folder it runs from, as the installer's record there lists it. Files a person saved in the
// folder stay, and so do the folders that hold them. Without a readable record only the payload's own file
// names go. A running program cannot delete its own file, so this one removes all else it can and hands the rest
// to a copy of itself in a folder of its own under the temporary folder, which waits for this one to end,
// removes the uninstaller and what the record still lists, and then itself. What stays in use stays listed in
// the record (and, with administrator rights, goes at the next restart).
// "/s" skips the question. Exit codes: 0 removed, 1 failed, 2 the user said no, 3 removed but for files in use,
// 4 another installation or uninstall of the product runs (a silent one waited for it first, up to 10 minutes).

#include "base/codepage.h"
#include "base/install_lock.h"
#include "base/kernel_handles.h"
#include "base/product_names.h"
#include "base/protected_folder.h"
#include "base/unlinked_files.h"
#include "base/registry_key.h"
#include "base/registry_view.h"
#include "base/system_function.h"
#include "base/temporary_file.h"
#include "base/wide_text.h"
#include "installer/core/install_manifest.h"
#include "payload_names.h"

#include <windows.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::u16string kDisplayName(tvl::product::kDisplayName);
const wchar_t* const kName = tvl::Wide(kDisplayName);
const std::u16string kUninstallKey =
    tvl::Utf16FromCp936(tvl::product::kUninstallKeys) + u"\\" + std::u16string(tvl::product::kDisplayName);
const std::u16string kRunKey = tvl::Utf16FromCp936(tvl::product::kRunKey);
const wchar_t* const kFinishSwitch = L"/finish";
constexpr DWORD kWaitForOriginalMilliseconds = 30000;
// The copy's name leaves out "install": Windows would take an unmarked 32-bit program named so for a setup
// program and ask for elevation before starting it.
const wchar_t* const kCopyName = L"tvu.exe";
constexpr int kCopyFolderAttempts = 8;

constexpr int kRemoved = 0;
constexpr int kFailed = 1;
constexpr int kDeclined = 2;
constexpr int kFilesInUseKept = 3;
constexpr int kAnotherInstallationRuns = 4;

std::wstring ModulePath() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return path;
}

// The long form of a path that exists (a program started by its short 8.3 name reports that name), else the path.
std::wstring LongPath(const std::wstring& path) {
  std::wstring longPath(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD length = ::GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    if (length == 0) return path;
    if (length < longPath.size()) {
      longPath.resize(length);
      return longPath;
    }
    longPath.resize(length);
  }
  return path;
}

std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH] = {};
  UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return path;
}

// The shared Windows folder's Temp; GetWindowsDirectoryW would give a user's private Windows folder on a
// terminal server.
std::wstring SystemTemporaryFolder() {
  wchar_t path[MAX_PATH] = {};
  UINT length = ::GetSystemWindowsDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(path) + L"\\Temp\\";
}

// Upper-cased by the invariant mapping rather than the user's language (in Turkish i and I are not a pair), as
// the file system compares names; empty if the mapping fails.
std::wstring UpperInvariant(const std::wstring& text) {
  std::wstring upper(text.size(), L'\0');
  const int length = static_cast<int>(text.size());
  if (length > 0 &&
      ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), length, upper.data(), length) != length) {
    return {};
  }
  return upper;
}

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size() || a.empty()) return false;
  const std::wstring upperA = UpperInvariant(a);
  return !upperA.empty() && upperA == UpperInvariant(b);
}

// Whether path names something inside folder: the folder's whole name, then a backslash.
bool LiesInFolder(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != L'\\') return false;
  return SameNameIgnoringCase(path.substr(0, folder.size()), folder);
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

std::wstring QuickLaunchFolder() {
  wchar_t drive[MAX_PATH] = {};
  DWORD driveLength = ::GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
  wchar_t user[257] = {};
  DWORD userSize = 257;
  if (driveLength == 0 || driveLength >= MAX_PATH || !::GetUserNameW(user, &userSize)) return {};
  return std::wstring(drive) + L"\\Documents and Settings\\" + user +
         L"\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch";
}

bool IsGone(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; }

// A file that was never made counts as removed.
bool RemoveFile(const std::wstring& path) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return ::DeleteFileW(path.c_str()) || IsGone(path);
}

std::optional<std::string> ReadSmallFile(const std::wstring& path) {
  tvl::UniqueFile file(
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return std::nullopt;
  std::optional<std::string> text;
  LARGE_INTEGER size{};
  // A record of a few thousand entries is some hundred kilobytes, this program some hundred more; anything far
  // larger is neither.
  if (::GetFileSizeEx(file.get(), &size) && size.QuadPart <= 16 * 1024 * 1024) {
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size()) {
      text = std::move(bytes);
    }
  }
  return text;
}

std::wstring RecordPath(const std::wstring& installFolder) {
  return installFolder + L"\\" + tvl::WideString(tvl::kInstallManifestName);
}

// What the installer recorded, or, when the record is missing or unreadable, the payload's own names and the
// files the installer and the product write beside them.
tvl::InstallManifest InstalledThings(const std::wstring& installFolder) {
  if (std::optional<std::string> text = ReadSmallFile(RecordPath(installFolder))) {
    if (std::optional<tvl::InstallManifest> manifest = tvl::ParseInstallManifest(*text)) return *manifest;
  }
  tvl::InstallManifest known;
  for (const wchar_t* name : tvl::payload::kFiles) known.files.insert(std::u16string(tvl::FromWide(name)));
  for (const wchar_t* name : tvl::payload::kFolders) {
    known.folders.insert(std::u16string(tvl::FromWide(name)));
  }
  for (std::string_view name :
       {tvl::product::kLoginConfigFile, tvl::product::kSuccessMarkerFile, tvl::product::kPromotionMarkerFile}) {
    known.files.insert(tvl::Utf16FromCp936(name));
  }
  known.files.insert(kDisplayName + u".lnk");
  return known;
}

// Whether a level of relative (its last component left out) below folder is a linked folder: what lies behind a
// link is not the product's, so nothing is removed through one.
bool PassesThroughLink(const std::wstring& folder, const std::wstring& relative) {
  for (std::size_t slash = relative.find(L'\\'); slash != std::wstring::npos; slash = relative.find(L'\\', slash + 1)) {
    DWORD attributes = ::GetFileAttributesW((folder + L"\\" + relative.substr(0, slash)).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  }
  return false;
}

// The install folder opened and checked on its handle (a real folder, not a link), for removing what lies in it
// relative to that handle; invalid when it cannot be opened so or the calls relative to a folder are missing (the
// calls by path are used then).
tvl::UniqueFile OpenInstallFolder(const std::wstring& installFolder) {
  return tvl::UniqueFile(tvl::OpenRealFolder(installFolder, FILE_LIST_DIRECTORY, true));
}

// The folder holding relative's last component, reached level by level from the install folder's handle, each
// level opened relative to the one above and checked by its name and on its handle: invalid when a level is a
// link (what lies behind it is not the product's) or missing. owned keeps a level opened here.
HANDLE ParentFolderOf(HANDLE installFolder, const std::wstring& folderPath, const std::wstring& relative,
                      tvl::UniqueFile& owned, std::wstring& leaf) {
  HANDLE current = installFolder;
  std::size_t start = 0;
  for (std::size_t slash = relative.find(L'\\'); slash != std::wstring::npos; slash = relative.find(L'\\', start)) {
    tvl::UniqueFile next(tvl::OpenRealFolderIn(current, relative.substr(start, slash - start), FILE_LIST_DIRECTORY,
                                               folderPath + L"\\" + relative.substr(0, slash)));
    if (!next) return INVALID_HANDLE_VALUE;
    owned = std::move(next);
    current = owned.get();
    start = slash + 1;
  }
  leaf = relative.substr(start);
  return current;
}

// Removes relative (a file or a folder) as a name, relative to the checked folders above it: nothing is removed
// through a link, and a link goes without what it leads to. True when it is gone or was never made; false when it
// stays (in use, a folder not empty, behind a link).
bool RemoveInFolder(HANDLE installFolder, const std::wstring& folderPath, const std::wstring& relative,
                    bool& behindLink) {
  tvl::UniqueFile owned;
  std::wstring leaf;
  HANDLE parent = ParentFolderOf(installFolder, folderPath, relative, owned, leaf);
  behindLink = parent == INVALID_HANDLE_VALUE;
  if (behindLink) return false;
  if (tvl::RemoveNameIn(parent, leaf, folderPath + L"\\" + relative)) return true;
  // Wine refuses a move relative to a folder over an existing name of one character (an invalid parameter): that
  // name is freed by path, still as a name.
  return ::GetLastError() == ERROR_INVALID_PARAMETER && tvl::FreeName(folderPath + L"\\" + relative);
}

// Removes the listed files but the one named spared, then each listed folder that is empty by then (a linked one
// as the link only). Returns what stays: the files that could not be removed (a running program's, say) with the
// listed folders that hold them.
tvl::InstallManifest RemoveListedThings(const std::wstring& installFolder, const tvl::InstallManifest& installed,
                                        const std::u16string& spared) {
  tvl::InstallManifest kept;
  const tvl::UniqueFile held = OpenInstallFolder(installFolder);
  for (const std::u16string& file : installed.files) {
    if (file == spared) continue;
    const std::wstring relative = tvl::WideString(file);
    if (held) {
      bool behindLink = false;
      if (RemoveInFolder(held.get(), installFolder, relative, behindLink) || behindLink) continue;
    } else {
      if (PassesThroughLink(installFolder, relative)) continue;
      if (RemoveFile(installFolder + L"\\" + relative)) continue;
    }
    kept.files.insert(file);
    for (std::size_t slash = file.find(u'\\'); slash != std::u16string::npos; slash = file.find(u'\\', slash + 1)) {
      if (installed.folders.count(file.substr(0, slash))) kept.folders.insert(file.substr(0, slash));
    }
  }
  for (const std::u16string& folder : tvl::FoldersDeepestFirst(installed)) {
    const std::wstring relative = tvl::WideString(folder);
    if (held) {
      bool behindLink = false;
      RemoveInFolder(held.get(), installFolder, relative, behindLink);
      continue;
    }
    if (PassesThroughLink(installFolder, relative)) continue;
    ::RemoveDirectoryW((installFolder + L"\\" + relative).c_str());
  }
  return kept;
}

// Replaces the record with remaining, written whole under a partial name first, so that a failure leaves the
// earlier record as it was.
bool RewriteRecord(const std::wstring& installFolder, const tvl::InstallManifest& remaining) {
  const std::wstring record = RecordPath(installFolder);
  const std::wstring partial = record + L".tvl-partial";
  const std::string text = tvl::InstallManifestText(remaining);
  if (const tvl::UniqueFile held = OpenInstallFolder(installFolder)) {
    // Relative to the checked install folder: made new under the partial name, moved over the record through its
    // handle.
    return tvl::ReplaceFileIn(held.get(), tvl::WideString(tvl::kInstallManifestName), tvl::AsBytes(text));
  }
  {
    // Created new after what stood at the name went as a name: a planted link there is never written through.
    tvl::UniqueFile file(tvl::CreateNewPlainFile(partial, GENERIC_WRITE));
    if (!file) return false;
    DWORD written = 0;
    if (!::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
      file.reset();
      ::DeleteFileW(partial.c_str());
      return false;
    }
  }
  if (::MoveFileExW(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  ::DeleteFileW(partial.c_str());
  return false;
}

// What stays is removed when Windows next starts, before any program can hold it: the files, their folders
// deepest first, the record and the install folder. Windows skips a folder that is not empty by then.
void RemoveAtRestart(const std::wstring& installFolder, const tvl::InstallManifest& kept) {
  for (const std::u16string& file : kept.files) {
    ::MoveFileExW((installFolder + L"\\" + tvl::WideString(file)).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  for (const std::u16string& folder : tvl::FoldersDeepestFirst(kept)) {
    ::MoveFileExW((installFolder + L"\\" + tvl::WideString(folder)).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  ::MoveFileExW(RecordPath(installFolder).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  ::MoveFileExW(installFolder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// The full path of a process's program; empty when it cannot be asked. The process is held open, so its id
// cannot pass to another process meanwhile.
std::wstring ImagePath(HANDLE process, DWORD processId) {
  using QueryImageName = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
  static const QueryImageName queryImageName =
      tvl::SystemFunction<QueryImageName>(L"kernel32.dll", "QueryFullProcessImageNameW");
  if (queryImageName) {
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!queryImageName(process, 0, path.data(), &length)) return {};
    path.resize(length);
    return path;
  }
  // Windows XP: the first module of a process is its program.
  tvl::UniqueSnapshot modules(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
  if (!modules) return {};
  MODULEENTRY32W module{};
  module.dwSize = sizeof(module);
  if (!::Module32FirstW(modules.get(), &module)) return {};
  return module.szExePath;
}

// Ends the main program where it runs from this install folder; one of that name started from elsewhere is
// another installation's, or not the product at all, and is left alone.
void EndMainProgram(const std::wstring& installFolder) {
  tvl::UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return;
  const std::wstring mainProgram = tvl::WideString(tvl::Utf16FromCp936(tvl::product::kMainProgramFile));
  const bool limitedQuery = tvl::SystemFunction<FARPROC>(L"kernel32.dll", "QueryFullProcessImageNameW") != nullptr;
  // Windows XP knows neither the limited query right nor the call that takes it.
  const DWORD access = PROCESS_TERMINATE | SYNCHRONIZE | (limitedQuery ? PROCESS_QUERY_LIMITED_INFORMATION : 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    if (!SameNameIgnoringCase(entry.szExeFile, mainProgram)) continue;
    tvl::UniqueKernelHandle process{::OpenProcess(access, FALSE, entry.th32ProcessID)};
    if (!process) continue;
    const std::wstring image = ImagePath(process.get(), entry.th32ProcessID);
    if (image.empty() || !LiesInFolder(LongPath(image), installFolder)) continue;
    ::TerminateProcess(process.get(), 0);
    ::WaitForSingleObject(process.get(), 5000);
  }
}

bool RemoveShortcuts(const std::wstring& installFolder) {
  const std::wstring name = kName;
  bool removed = true;
  std::wstring programs = ShellFolder(CSIDL_PROGRAMS);
  if (!programs.empty()) {
    std::wstring group = programs + L"\\" + name;
    removed = RemoveFile(group + L"\\" + name + L".lnk") && removed;
    removed = RemoveFile(group + L"\\卸载" + name + L".lnk") && removed;
    removed = (::RemoveDirectoryW(group.c_str()) || IsGone(group)) && removed;
  }
  std::wstring desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  if (!desktop.empty()) removed = RemoveFile(desktop + L"\\" + name + L".lnk") && removed;
  std::wstring quickLaunch = QuickLaunchFolder();
  if (!quickLaunch.empty()) removed = RemoveFile(quickLaunch + L"\\" + name + L".lnk") && removed;
  if (const tvl::UniqueFile held = OpenInstallFolder(installFolder)) {
    removed = tvl::RemoveNameIn(held.get(), name + L".lnk", installFolder + L"\\" + name + L".lnk") && removed;
  } else {
    removed = RemoveFile(installFolder + L"\\" + name + L".lnk") && removed;
  }
  return removed;
}

// The installer writes to the 32-bit view whatever its own build, so this one does too.
bool RemoveRegistration() {
  bool removed = true;
  tvl::UniqueRegKey run;
  LONG opened = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, tvl::Wide(kRunKey), 0, KEY_SET_VALUE | tvl::Registry32BitView(),
                                run.put());
  if (opened == ERROR_SUCCESS) {
    LONG deleted = ::RegDeleteValueW(run.get(), kName);
    removed = deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
  } else if (opened != ERROR_FILE_NOT_FOUND) {
    removed = false;
  }
  LONG deleted = tvl::DeleteRegistryKeyIn32BitView(HKEY_LOCAL_MACHINE, tvl::Wide(kUninstallKey));
  return (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) && removed;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Starts program by its full path, never by a search, in the system folder, so that it keeps no other folder in
// use.
bool StartProgram(const std::wstring& program, std::wstring commandLine, DWORD flags) {
  const std::wstring systemFolder = SystemFolder();
  if (systemFolder.empty()) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        systemFolder.c_str(), &startup, &process)) {
    return false;
  }
  tvl::UniqueKernelHandle thread(process.hThread);
  tvl::UniqueKernelHandle started(process.hProcess);
  return true;
}

// Nothing is ever removed from a drive's root, whatever was installed into it, nor through a folder that is a
// link: what lies behind one is not the product's.
bool IsRemovableFolder(const std::wstring& folder) {
  return folder.size() > 3 && !tvl::IsReparsePoint(folder);
}

// Runs from the temporary copy: the original must have ended before its file and folder can go.
int Finish(DWORD originalId, const std::wstring& installFolder) {
  if (tvl::UniqueKernelHandle original{::OpenProcess(SYNCHRONIZE, FALSE, originalId)}) {
    ::WaitForSingleObject(original.get(), kWaitForOriginalMilliseconds);
  }
  int result = kFailed;
  if (IsRemovableFolder(installFolder)) {
    const tvl::InstallManifest kept = RemoveListedThings(installFolder, InstalledThings(installFolder), {});
    if (kept.files.empty()) {
      bool removedRecord = false;
      if (const tvl::UniqueFile held = OpenInstallFolder(installFolder)) {
        removedRecord = tvl::RemoveNameIn(held.get(), tvl::WideString(tvl::kInstallManifestName),
                                         RecordPath(installFolder));
      } else {
        removedRecord = RemoveFile(RecordPath(installFolder));
      }
      result = removedRecord ? kRemoved : kFailed;
      ::RemoveDirectoryW(installFolder.c_str());
    } else {
      RewriteRecord(installFolder, kept);
      if (tvl::RunsAsAdministrator()) RemoveAtRestart(installFolder, kept);
      result = kFilesInUseKept;
    }
  }
  // The copy cannot delete itself either; the command interpreter removes it and its folder once this process
  // has ended. /s makes it take what follows /c as it is, quotes and all, between the outer pair.
  const std::wstring systemFolder = SystemFolder();
  const std::wstring self = ModulePath();
  if (!systemFolder.empty() && !self.empty()) {
    StartProgram(systemFolder + L"\\cmd.exe",
                 L"cmd.exe /s /c \"" + Quoted(systemFolder + L"\\ping.exe") + L" -n 3 127.0.0.1 >nul & del /f /q " +
                     Quoted(self) + L" & rmdir " + Quoted(FolderOf(self)) + L"\"",
                 CREATE_NO_WINDOW);
  }
  return result;
}

// Full control for SYSTEM, Administrators and this process's user alone, nothing inherited: the copy's folder
// for a run without administrator rights, which could not write into a folder where Users only read and execute.
bool CreateFolderForThisUser(const std::wstring& folder) {
  tvl::UniqueKernelHandle token;
  {
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) return false;
    token.reset(opened);
  }
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return false;
  wchar_t* sid = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) return false;
  const std::wstring dacl = std::wstring(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;") + sid + L")";
  ::LocalFree(sid);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(dacl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof(attributes);
  attributes.lpSecurityDescriptor = descriptor;
  const BOOL created = ::CreateDirectoryW(folder.c_str(), &attributes);
  const DWORD error = ::GetLastError();
  ::LocalFree(descriptor);
  ::SetLastError(created ? ERROR_SUCCESS : error);
  return created != FALSE;
}

// A new folder for the copy that nobody else can write into, under the system's temporary folder when this runs
// with administrator rights (the user's own one may be anybody's), else under the user's. A name that exists
// already, whatever it is, is passed over for another, never used. Empty when none can be made.
std::wstring MakeCopyFolder(bool administrator) {
  const std::wstring parent =
      administrator ? SystemTemporaryFolder() : tvl::WideString(tvl::TemporaryFolder());
  if (parent.empty()) return {};
  const DWORD seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < kCopyFolderAttempts; ++attempt) {
    wchar_t name[16] = {};
    ::wsprintfW(name, L"tvu%08lX", static_cast<unsigned long>(seed + attempt * 0x9E3779B1u));
    const std::wstring folder = parent + name;
    if (administrator ? tvl::CreateProtectedFolder(folder) : CreateFolderForThisUser(folder)) return folder;
    if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS) return {};
  }
  return {};
}

// Writes this program's bytes into a file of folder that did not exist before. Empty on failure.
std::wstring WriteCopy(const std::wstring& self, const std::wstring& folder) {
  const std::optional<std::string> bytes = ReadSmallFile(self);
  if (!bytes) return {};
  const std::wstring copy = folder + L"\\" + kCopyName;
  tvl::UniqueFile file(
      ::CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  DWORD written = 0;
  if (::WriteFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &written, nullptr) &&
      written == bytes->size()) {
    return copy;
  }
  file.reset();
  ::DeleteFileW(copy.c_str());
  return {};
}

// Hands the folder to a copy of this program that removes what this one cannot while it runs.
bool StartCopy(const std::wstring& self, const std::wstring& installFolder) {
  const std::wstring folder = MakeCopyFolder(tvl::RunsAsAdministrator());
  if (folder.empty()) return false;
  const std::wstring copy = WriteCopy(self, folder);
  if (!copy.empty()) {
    const std::wstring commandLine = Quoted(copy) + L" " + kFinishSwitch + L" " +
                                     std::to_wstring(::GetCurrentProcessId()) + L" " + Quoted(installFolder);
    if (StartProgram(copy, commandLine, 0)) return true;
    ::DeleteFileW(copy.c_str());
  }
  ::RemoveDirectoryW(folder.c_str());
  return false;
}

// The record's own spelling of this program's name, or empty when the record does not list it.
std::u16string ListedName(const tvl::InstallManifest& installed, const std::wstring& relative) {
  for (const std::u16string& file : installed.files) {
    if (SameNameIgnoringCase(tvl::WideString(file), relative)) return file;
  }
  return {};
}

bool UserConfirms() {
  std::wstring question = std::wstring(L"确定要卸载") + kName + L"吗？";
  return ::MessageBoxW(nullptr, question.c_str(), kName, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// An error nothing handled ends the removal as failed: the runtime's abort would end it with 3, which says
// "removed but for files in use".
[[noreturn]] void OnTerminate() { ::ExitProcess(kFailed); }

int Uninstall() {
  tvl::TrustOnlyAdministratorRedirections();
  int count = 0;
  tvl::UniqueArgumentList arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!arguments) return kFailed;
  wchar_t** args = arguments.get();
  if (count == 4 && ::lstrcmpiW(args[1], kFinishSwitch) == 0) {
    return Finish(static_cast<DWORD>(std::wcstoul(args[2], nullptr, 10)), args[3]);
  }
  const bool silent = count >= 2 && ::lstrcmpiW(args[1], L"/s") == 0;
  arguments.reset();

  // The installer and the uninstaller exclude each other: this one waits (silent) or says so and ends. Held to
  // the process's end; the copy that finishes the removal works only on what the record lists.
  static tvl::InstallLock lock;
  if (!lock.tryTake()) {
    if (!silent) {
      ::MessageBoxW(nullptr, L"塔沃拉软件助手的另一个安装或卸载程序正在运行，请等它结束后再试。", L"提示：",
                    MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
      return kAnotherInstallationRuns;
    }
    if (!lock.waitFor(tvl::kInstallLockWaitMs, tvl::kInstallLockReportMs, {})) return kAnotherInstallationRuns;
  }

  const std::wstring module = ModulePath();
  const std::wstring self = module.empty() ? module : LongPath(module);
  const std::wstring installFolder = FolderOf(self);
  if (self.empty() || !IsRemovableFolder(installFolder)) return kFailed;
  if (!silent && !UserConfirms()) return kDeclined;

  EndMainProgram(installFolder);
  bool removed = RemoveShortcuts(installFolder);
  removed = RemoveRegistration() && removed;

  // Everything but this program goes now, so that the exit code can say what stays; the copy then removes this
  // program and tries once more what the record still lists.
  const tvl::InstallManifest installed = InstalledThings(installFolder);
  const std::u16string selfName = ListedName(installed, self.substr(installFolder.size() + 1));
  tvl::InstallManifest remaining = RemoveListedThings(installFolder, installed, selfName);
  const bool filesInUse = !remaining.files.empty();
  if (!selfName.empty()) remaining.files.insert(selfName);
  if (!RewriteRecord(installFolder, remaining)) removed = false;
  if (!StartCopy(self, installFolder)) return kFailed;
  if (!removed) return kFailed;
  return filesInUse ? kFilesInUseKept : kRemoved;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::set_terminate(OnTerminate);
  try {
    return Uninstall();
  } catch (...) {
    return kFailed;
  }
}
