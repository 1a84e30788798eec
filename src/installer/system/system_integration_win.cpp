#include "installer/system/system_integration.h"

#include "base/codepage.h"
#include "base/com_ref.h"
#include "base/os_version.h"
#include "base/phase_marks.h"
#include "base/product_names.h"
#include "base/run_log.h"
#include "base/user_interface.h"
#include "base/wide_text.h"
#include "base/worker_thread.h"
#include "installer/program/close_installer.h"
#include "installer/core/installer_types.h"
#include "installer/system/registry_value.h"
#include "installer/system/shell_link.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

namespace tvl {
namespace {

// Paths on the command line of the Run key and the uninstall entry are quoted: an install folder such as
// "C:\Program Files\..." would otherwise be split at its blank, and the unquoted form lets a program placed at
// the first part of the path be started in its stead.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The folder Windows reports for csidl, with a trailing backslash; empty when it has none.
// Empty when the shell cannot say: the caller then skips what would go there rather than write a relative path
// into the current folder. Kept in UTF-16, as the shell gave it: a user name may be outside code page 936.
std::u16string ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return FromWide(path) + std::u16string(u"\\");
}

std::u16string EnvironmentText(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return FromWide(value);
}

std::u16string CurrentUserName() {
  wchar_t name[256 + 1] = {};
  DWORD size = 256 + 1;
  if (!::GetUserNameW(name, &size)) return {};
  return FromWide(name);
}

bool FolderExists(const std::u16string& path) {
  DWORD attributes = ::GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(Wide(Utf16FromCp936(path)));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The classic profile layout of the old Windows versions; newer ones have no such folder.
// Empty when the system drive or the user name cannot be read.
std::u16string QuickLaunchFolder() {
  const std::u16string drive = EnvironmentText(L"SystemDrive");
  const std::u16string user = CurrentUserName();
  if (drive.empty() || user.empty()) return {};
  return drive + u"\\Documents and Settings\\" + user +
         u"\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch";
}

void WriteUninstallEntry(const ProductRegistration& product) {
  const std::string key = std::string(product::kUninstallKeys) + "\\" + product.displayName;
  const std::pair<const char*, std::string> values[] = {
      {"DisplayName", product.displayName},
      {"DisplayIcon", product.iconPath},
      {"DisplayVersion", product.version},
      {"Publisher", product.publisher},
      {"UninstallString", Quoted(product.uninstallCommand)},
      {"URLInfoAbout", product.aboutAddress},
      {"InstallLocation", product.installLocation},
      {"ProgramPath", product.programPath},
  };
  // What the system's program list and deployment tools read besides: the silent uninstall, the size and that
  // the product offers no change or repair of its own.
  const std::pair<const char*, std::uint32_t> numbers[] = {
      {"EstimatedSize", product.estimatedSizeKb},
      {"NoModify", 1},
      {"NoRepair", 1},
  };
  std::string failed;
  for (const auto& [name, data] : values) {
    if (!WriteMachineText(key, name, data)) failed += std::string(" ") + name;
  }
  if (!WriteMachineText(key, "QuietUninstallString", Quoted(product.uninstallCommand) + " /s")) {
    failed += " QuietUninstallString";
  }
  for (const auto& [name, data] : numbers) {
    if (!WriteMachineNumber(key, name, data)) failed += std::string(" ") + name;
  }
  LogLine("registry: uninstall entry HKLM\\" + LogText(key) +
          (failed.empty() ? ": all values written" : ": not written:" + failed));
}

void PinToTaskbar(const std::u16string& shortcut, const std::string& argument) {
  if (OsNameFromVersion() != "Windows 10") return;
  const std::u16string parameters = Utf16FromCp936(Quoted(argument));
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // What ShellExecuteW asks for (no error box when the verb fails), and to return only once the verb is carried
  // out: the thread that asks ends right after. SEE_MASK_FLAG_DDEWAIT is the name XP's headers give
  // SEE_MASK_NOASYNC.
  execute.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_FLAG_DDEWAIT;
  execute.lpVerb = L"taskbarpin";
  execute.lpFile = Wide(shortcut);
  execute.lpParameters = Wide(parameters);
  execute.lpDirectory = L"";
  execute.nShow = SW_HIDE;
  ::ShellExecuteExW(&execute);
}

// One shortcut to save and, where pinArgument is set, its taskbar pin, which names the saved file and so follows
// the save.
struct ShortcutSave {
  std::u16string file;
  ShellLink link;
  std::string pinArgument;
  bool made = false;
};

// The shortcuts that choices ask for, in the order the log names them. The start-menu group's folder is made
// here, before any save into it starts.
std::vector<ShortcutSave> ShortcutsToSave(const ProductRegistration& product, const ShortcutChoices& choices) {
  static const std::string uninstallPrefix = Cp936FromUtf16(u"卸载");
  std::vector<ShortcutSave> saves;
  const std::string& name = product.displayName;
  const std::u16string linkName = Utf16FromCp936(name + ".lnk");
  const std::u16string programs = choices.startMenuGroup ? ShellFolder(CSIDL_PROGRAMS) : std::u16string();
  if (!programs.empty()) {
    const std::u16string group = programs + Utf16FromCp936(name);
    ::CreateDirectoryW(Wide(group), nullptr);
    saves.push_back({group + u"\\" + linkName, {product.programPath, {}, {}}, {}});
    saves.push_back(
        {group + u"\\" + Utf16FromCp936(uninstallPrefix) + linkName, {product.uninstallCommand, {}, {}}, {}});
  }
  if (choices.quickLaunch) {
    saves.push_back({Utf16FromCp936(product.installLocation + name + ".lnk"), {product.programPath, name, {}},
                     "command[taskBar]"});
    const std::u16string quickLaunch = QuickLaunchFolder();
    if (!quickLaunch.empty() && FolderExists(quickLaunch)) {
      saves.push_back({quickLaunch + u"\\" + linkName, {product.programPath, name, "Command://TaskBar"}, {}});
    }
  }
  const std::u16string desktop = choices.desktop ? ShellFolder(CSIDL_DESKTOPDIRECTORY) : std::u16string();
  if (!desktop.empty()) saves.push_back({desktop + linkName, {product.programPath, name, "command[desktop]"}, {}});
  return saves;
}

// Runs on a thread of its own: the shell's link object lives in that thread's own apartment.
void SaveShortcut(ShortcutSave& save) {
  ComApartment apartment(COINIT_APARTMENTTHREADED);
  save.made = CreateShellLink(save.file, save.link);
  if (!save.pinArgument.empty()) PinToTaskbar(save.file, save.pinArgument);
}

}  // namespace

void RegisterProduct(const ProductRegistration& product, const ShortcutChoices& choices) {
  std::vector<ShortcutSave> saves = ShortcutsToSave(product, choices);
  {
    // A save spends most of its time waiting on the shell, so the saves go side by side, each on a thread of its
    // own, while this thread writes the entry. Leaving the block joins them all: nothing after this function (the
    // report included) starts before every shortcut is written.
    std::deque<WorkerThread> savers;
    for (ShortcutSave& save : saves) savers.emplace_back("saving a shortcut", [&save] { SaveShortcut(save); });
    WriteUninstallEntry(product);
    MarkPhase("uninstall entry written");
  }
  // Logged here, in the fixed order, whichever save ended first. A failed one is not acted on.
  for (const ShortcutSave& save : saves) {
    LogLine("shortcut " + LogText(Cp936FromUtf16(save.file)) + (save.made ? ": created" : ": failed"));
  }
}

bool RegisterAutorun(const AutorunEntry& entry) {
  std::string data = Quoted(entry.programPath);
  if (!entry.argument.empty()) {
    data += ' ';
    data += Quoted(entry.argument);
  }
  const bool written = WriteMachineText(std::string(product::kRunKey), entry.valueName, data);
  LogLine("registry: Run value " + LogText(entry.valueName) + (written ? ": written" : ": not written"));
  return written;
}

void LaunchMainProgram(std::string_view installDir) {
  const InstallerContext& run = Installer();
  const std::string folder = std::string(installDir) + "\\";
  const std::string program = folder + std::string(product::kMainProgramFile);
  if (FileExists(program)) {
    const wchar_t* parameters = run.startup.runHidden ? L"[Command][AutomaticStart]" : nullptr;
    HINSTANCE started = ::ShellExecuteW(nullptr, L"open", Wide(Utf16FromCp936(program)), parameters,
                                        Wide(Utf16FromCp936(folder)), SW_SHOWNORMAL);
    // ShellExecute answers above 32 on success.
    const auto answer = reinterpret_cast<std::uintptr_t>(started);
    LogLine("main program " + LogText(program) +
            (answer > 32 ? ": started" : ": not started, answer " + std::to_string(answer)));
    CloseInstallerAfterReport();
    return;
  }
  LogLine("main program " + LogText(program) + ": missing, not started");
  if (!run.startup.silent) {
    static const std::string text =
        Cp936FromUtf16(u"糟糕！未找到塔沃拉软件助手主程序,无法启动！请检查安装程序是否被拦截后重新安装。");
    static const std::string caption = Cp936FromUtf16(u"提示：");
    Ui().showMessage(text, caption, box::kOk | MB_ICONERROR, nullptr);
  }
  CloseInstaller(EndProcess::Yes, HideWindows::Yes, 0, "installed, but the main program is missing and was not started");
}

}  // namespace tvl
