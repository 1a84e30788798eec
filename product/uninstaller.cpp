// Removes the installed product: its shortcuts, its Run value and uninstall entry, and what the installer put
// into the install folder it runs from, as the installer's record there lists it. Files a person saved in the
// folder stay, and so do the folders that hold them. Without a readable record only the payload's own file
// names go. A running program cannot delete its own file, so the folder is handed to a copy of this program in
// the temporary folder, which waits for this one to end, removes the recorded files and then itself.
// "/s" skips the question. Exit code 0 on success.

#include "base/codepage.h"
#include "base/kernel_handles.h"
#include "base/product_names.h"
#include "base/registry_key.h"
#include "base/registry_view.h"
#include "base/temporary_file.h"
#include "base/wide_text.h"
#include "installer/core/install_manifest.h"
#include "payload_names.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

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

std::wstring ModulePath() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return path;
}

std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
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
  // A record of a few thousand entries is some hundred kilobytes; anything far larger is not one.
  if (::GetFileSizeEx(file.get(), &size) && size.QuadPart <= 16 * 1024 * 1024) {
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size()) {
      text = std::move(bytes);
    }
  }
  return text;
}

// What the installer recorded, or, when the record is missing or unreadable, the payload's own names and the
// files the installer and the product write beside them.
tvl::InstallManifest InstalledThings(const std::wstring& installFolder) {
  const std::wstring record = installFolder + L"\\" + tvl::WideString(tvl::kInstallManifestName);
  if (std::optional<std::string> text = ReadSmallFile(record)) {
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

// Removes the recorded files, then each recorded folder that is empty by then (a linked one as the link only),
// then the record and the install folder itself if nothing else is left in it. True when every recorded file is
// gone.
bool RemoveInstalledThings(const std::wstring& installFolder) {
  const tvl::InstallManifest installed = InstalledThings(installFolder);
  bool removed = true;
  for (const std::u16string& file : installed.files) {
    const std::wstring relative = tvl::WideString(file);
    if (PassesThroughLink(installFolder, relative)) continue;
    removed = RemoveFile(installFolder + L"\\" + relative) && removed;
  }
  for (const std::u16string& folder : tvl::FoldersDeepestFirst(installed)) {
    const std::wstring relative = tvl::WideString(folder);
    if (PassesThroughLink(installFolder, relative)) continue;
    ::RemoveDirectoryW((installFolder + L"\\" + relative).c_str());
  }
  removed = RemoveFile(installFolder + L"\\" + tvl::WideString(tvl::kInstallManifestName)) && removed;
  ::RemoveDirectoryW(installFolder.c_str());
  return removed;
}

void EndMainProgram() {
  tvl::UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return;
  const std::u16string mainProgram = tvl::Utf16FromCp936(tvl::product::kMainProgramFile);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    if (::lstrcmpiW(entry.szExeFile, tvl::Wide(mainProgram)) != 0) continue;
    if (tvl::UniqueKernelHandle process{::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)}) {
      ::TerminateProcess(process.get(), 0);
      ::WaitForSingleObject(process.get(), 5000);
    }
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
  removed = RemoveFile(installFolder + L"\\" + name + L".lnk") && removed;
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

bool StartProcess(std::wstring commandLine, DWORD flags) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &process)) {
    return false;
  }
  tvl::UniqueKernelHandle thread(process.hThread);
  tvl::UniqueKernelHandle started(process.hProcess);
  return true;
}

// Runs from the temporary copy: the original must have ended before its file and folder can go.
int Finish(DWORD originalId, const std::wstring& installFolder) {
  if (tvl::UniqueKernelHandle original{::OpenProcess(SYNCHRONIZE, FALSE, originalId)}) {
    ::WaitForSingleObject(original.get(), kWaitForOriginalMilliseconds);
  }
  int result = RemoveInstalledThings(installFolder) ? 0 : 1;
  // The copy cannot delete itself either; the command interpreter removes it once this process has ended.
  std::wstring self = ModulePath();
  StartProcess(L"cmd.exe /c ping -n 3 127.0.0.1 >nul & del /f /q " + Quoted(self), CREATE_NO_WINDOW);
  return result;
}

bool UserConfirms() {
  std::wstring question = std::wstring(L"确定要卸载") + kName + L"吗？";
  return ::MessageBoxW(nullptr, question.c_str(), kName, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Nothing is ever removed from a drive's root, whatever was installed into it.
bool IsRemovableFolder(const std::wstring& folder) {
  return folder.size() > 3;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  tvl::UniqueArgumentList arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!arguments) return 1;
  wchar_t** args = arguments.get();
  if (count == 4 && ::lstrcmpiW(args[1], kFinishSwitch) == 0) {
    return Finish(static_cast<DWORD>(std::wcstoul(args[2], nullptr, 10)), args[3]);
  }
  const bool silent = count >= 2 && ::lstrcmpiW(args[1], L"/s") == 0;
  arguments.reset();

  const std::wstring self = ModulePath();
  const std::wstring installFolder = FolderOf(self);
  if (self.empty() || !IsRemovableFolder(installFolder)) return 1;
  if (!silent && !UserConfirms()) return 2;

  EndMainProgram();
  bool removed = RemoveShortcuts(installFolder);
  removed = RemoveRegistration() && removed;

  const std::u16string temporary = tvl::TemporaryFolder();
  wchar_t copy[MAX_PATH] = {};
  if (temporary.empty() || !::GetTempFileNameW(tvl::Wide(temporary), L"tvu", 0, copy)) return 1;
  std::wstring copyPath = std::wstring(copy) + L".exe";
  ::DeleteFileW(copy);
  if (!::CopyFileW(self.c_str(), copyPath.c_str(), FALSE)) return 1;
  std::wstring commandLine = Quoted(copyPath) + L" " + kFinishSwitch + L" " +
                             std::to_wstring(::GetCurrentProcessId()) + L" " + Quoted(installFolder);
  if (!StartProcess(commandLine, 0)) {
    ::DeleteFileW(copyPath.c_str());
    return 1;
  }
  return removed ? 0 : 1;
}
