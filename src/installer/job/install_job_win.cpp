#include "installer/job/install_job.h"

#include "base/bytes.h"
#include "base/codepage.h"
#include "base/phase_marks.h"
#include "base/protected_folder.h"
#include "base/run_log.h"
#include "base/temporary_file.h"
#include "base/tick_count.h"
#include "base/unlinked_files.h"
#include "base/wide_text.h"
#include "base/user_interface.h"
#include "installer/program/close_installer.h"
#include "installer/core/install_manifest.h"
#include "installer/core/install_state.h"
#include "installer/core/installer_types.h"
#include "installer/core/login_config.h"
#include "installer/core/payload_size.h"
#include "installer/core/progress_tick.h"
#include "installer/job/job_display.h"
#include "installer/job/progress_animation.h"
#include "installer/program/main_window.h"
#include "installer/job/processes.h"
#include "installer/system/registry_value.h"
#include "installer/job/unpack_archive.h"
#include "base/message_pump.h"
#include "base/product_names.h"
#include "reporting/report_markers.h"

#include "build_settings.h"

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

namespace tvl {
namespace {

constexpr std::uint32_t kAfterEndingMilliseconds = 1000;

bool FileExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(Wide(Utf16FromCp936(path)));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder itself, not where it leads: with a trailing backslash the name means the link's target. Stripped in
// UTF-16, since in code page 936 a backslash byte may end a Chinese character.
bool FolderIsLink(const std::string& installDir) {
  std::u16string folder = Utf16FromCp936(installDir);
  while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  return IsReparsePoint(WideString(folder));
}

// An earlier installation is ours when the uninstall entry names its folder: only administrators can write that
// entry, while TvlInstall.lst in the folder is anyone's who may write there.
bool IsOurEarlierInstallation(const std::u16string& folder) {
  const std::string key =
      std::string(product::kUninstallKeys) + "\\" + Cp936FromUtf16(std::u16string(product::kDisplayName));
  std::optional<std::string> location = ReadMachineText(key, "InstallLocation");
  if (!location) return false;
  std::u16string named = Utf16FromCp936(*location);
  while (named.size() > 1 && (named.back() == u'\\' || named.back() == u'/')) named.pop_back();
  return ::lstrcmpiW(Wide(named), Wide(folder)) == 0;
}

// As administrator, an earlier installation of ours is given the owner and permissions of a folder the installer
// creates before anything is written into it: earlier versions left the drive's permissions on it, which may let
// every user change the programs an administrator starts. A folder that is not ours keeps its permissions.
void ProtectEarlierInstallation(const std::string& installDir, const ArchiveListing& payload) {
  std::u16string folder = Utf16FromCp936(installDir);
  while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  const DWORD attributes = ::GetFileAttributesW(Wide(folder));
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !RunsAsAdministrator() || !IsOurEarlierInstallation(folder)) {
    return;
  }
  // The files the install writes anew are left: each new file takes the protected list from its folder, while a
  // change made through the name of one that is a link the system does not show would reach what it leads to.
  auto upper = [](std::u16string text) {
    if (!text.empty()) ::CharUpperBuffW(Wide(text), static_cast<DWORD>(text.size()));
    return text;
  };
  std::set<std::u16string> anew{upper(std::u16string(kInstallManifestName))};
  if (!LoginConfigValues(Installer().tags).empty()) anew.insert(upper(Utf16FromCp936(product::kLoginConfigFile)));
  for (const std::u16string& file : payload.files) anew.insert(upper(file));
  const std::u16string partialSuffix = u".TVL-PARTIAL";
  auto writtenAnew = [&](const std::wstring& relative) {
    const std::u16string name = upper(std::u16string(FromWide(relative.c_str()), relative.size()));
    return anew.count(name) > 0 || name.ends_with(partialSuffix);
  };
  const TreeProtection done = ProtectExistingTree(WideString(folder), writtenAnew);
  LogLine("earlier installation named by the uninstall entry: protected owner and permissions set on " +
          std::to_string(done.reset) + " objects, " + std::to_string(done.left) +
          " links and second names of files left as they are, " + std::to_string(done.failed) + " failed");
}

// Asks whether to install over the existing one; anything but Yes, a failed box included, is a no.
bool UserAgreesToOverwrite() {
  static const std::string question = Cp936FromUtf16(u"检测到塔沃拉软件助手主程序已经存在,是否覆盖安装？");
  static const std::string caption = Cp936FromUtf16(u"信息：");
  int answer = Ui().showMessage(question, caption,
                                box::kYesNo | box::kIconInformation | box::kTopMost | box::kTaskModal, nullptr);
  return answer == box::kAnswerYes;
}

// Gets the running programs of an earlier installation out of the way of the files that replace them. Only
// those running from the install folder are in the way; a program of the same name elsewhere is left alone.
void DealWithExistingInstallation(bool silent, const std::string& installDir) {
  LogLine("an earlier installation is there: its main program and uninstaller are ended");
  if (silent) {
    EndProcessByName(product::kMainProgramFile, installDir);
    EndProcessByName(product::kUninstallerFile, installDir);
  } else {
    if (!UserAgreesToOverwrite()) {
      CloseInstaller(EndProcess::Yes, HideWindows::Yes, 0, "not installed over the earlier installation: the user said no");
    }
    if (IsProcessRunning(product::kMainProgramFile, installDir)) {
      EndProcessByName(product::kMainProgramFile, installDir);
      WaitPumping(kAfterEndingMilliseconds);
    }
    EndProcessByName(product::kUninstallerFile, installDir);
  }
  WaitPumping(kAfterEndingMilliseconds);
}

// What the installer and the product write into the folder beside the payload: the tags, the two report
// markers and the folder's own shortcut.
InstallManifest FilesBesideThePayload() {
  InstallManifest beside;
  for (std::string_view name :
       {product::kLoginConfigFile, product::kSuccessMarkerFile, product::kPromotionMarkerFile}) {
    beside.files.insert(Utf16FromCp936(name));
  }
  beside.files.insert(std::u16string(product::kDisplayName) + u".lnk");
  return beside;
}

// Records what this install puts into the folder, together with what an earlier install recorded there, before
// the first payload file is written; replaced in one step, so a record is always whole. False stops the install:
// files the uninstaller would not know of are not written.
bool RecordInstall(const std::string& installDir, const ArchiveListing& payload) {
  const std::string path = installDir + "\\" + Cp936FromUtf16(kInstallManifestName);
  InstallManifest manifest = FilesBesideThePayload();
  manifest.files.insert(payload.files.begin(), payload.files.end());
  manifest.folders.insert(payload.folders.begin(), payload.folders.end());
  // Read only as a file of its own: a link planted in its place must not bring another file's names in.
  if (std::optional<Bytes> earlier = ReadPlainFile(WideString(Utf16FromCp936(path)), kMaxInstallManifestBytes)) {
    if (std::optional<InstallManifest> read = ParseInstallManifest(ToText(*earlier))) manifest.merge(*read);
  }
  // Relative to the install folder's checked handle: the partial file and the rename cannot be redirected by the
  // folder being swapped for a link meanwhile, and a folder that is a link by now gets no record.
  return ReplaceFileInRealFolder(WideString(Utf16FromCp936(installDir)), WideString(kInstallManifestName),
                                 AsBytes(InstallManifestText(manifest)));
}

std::string Milliseconds(std::uint32_t start) { return " (" + std::to_string(TicksSince(start)) + " ms)"; }

// The archive goes through a temporary file that is gone again when this returns, whatever the outcome. It is
// held open without sharing from its creation to its end and unpacked through that same handle: nobody can swap
// or change it between the writing and the reading.
UnpackOutcome UnpackPayload(ByteView archive, const std::string& installDir, bool silent) {
  std::uint32_t start = TickNow();
  TemporaryFile copy = TemporaryFile::Open("tvl", ".tmp", archive);
  MarkPhase("archive copied to a temporary file");
  LogLine("temporary copy of the archive (" + std::to_string(archive.size()) + " bytes): " +
          (copy ? "written" : "not written") + Milliseconds(start));
  if (!silent) StartProgressAnimation();
  if (!copy) return {UnpackResult::NoArchive, 0, 0};
  start = TickNow();
  bool recorded = true;
  UnpackOutcome outcome = UnpackArchiveWithOutcome(copy.handle(), installDir,
                                                   [&installDir, &recorded](const ArchiveListing& payload) {
                                                     ProtectEarlierInstallation(installDir, payload);
                                                     recorded = RecordInstall(installDir, payload);
                                                     return recorded;
                                                   });
  MarkPhase("archive unpacked");
  if (!recorded) LogLine("the install record TvlInstall.lst could not be written");
  LogLine("unpack: " + std::to_string(outcome.filesWritten) + " files written" + Milliseconds(start));
  return outcome;
}

struct Failure {
  std::uint32_t exitCode;
  std::string reason;
};

// What a deployer is told of a failed unpack: the exit code to act on and the reason for the log.
Failure FailureOf(const UnpackOutcome& outcome) {
  const std::string error = outcome.systemError ? ", " + LogError(outcome.systemError) : std::string();
  switch (outcome.result) {
    case UnpackResult::Unpacked:
      return {kSilentFailureExitCode, "the main program TvlSoftMain.exe is missing after unpacking"};
    case UnpackResult::NoArchive:
      return {kSilentFailureExitCode, "the archive could not be copied to the temporary folder"};
    case UnpackResult::ArchiveDamaged:
      return {kDamagedInstallerExitCode, "the installer's archive is damaged"};
    case UnpackResult::PathTooLong:
      return {kSilentFailureExitCode, "the install folder's path is too long for the archive's files"};
    case UnpackResult::NotEnoughSpace:
      return {kDiskFullExitCode, "not enough free space on the install folder's drive" + error};
    case UnpackResult::FolderNotMade:
      return {kSilentFailureExitCode, "a folder could not be created" + error};
    case UnpackResult::FolderIsLink:
      if (!outcome.linkedFolder.empty()) {
        return {kSilentFailureExitCode, "the folder " + outcome.linkedFolder +
                                            " in the install folder is a link to another place (a junction, a "
                                            "symbolic link or a mounted volume)"};
      }
      return {kSilentFailureExitCode,
              "the install folder is a link to another place (a junction, a symbolic link or a mounted volume)"};
    case UnpackResult::Stopped:
      return {kSilentFailureExitCode, "the install record could not be written into the install folder"};
    case UnpackResult::WriteFailed:
      return {kSilentFailureExitCode, "a file could not be written" + error};
  }
  return {kSilentFailureExitCode, "unpacking failed"};
}

// The last stretch of the bar, at a pace a person can follow, whatever the unpacking took.
void FinishProgress(JobDisplay& page) {
  WaitPumping(2000);
  // A run that has not reached its end by now would otherwise step past the values set here.
  StopMainTimer(MainTimer::Progress);
  page.setProgressValue(80);
  WaitPumping(1000);
  page.setProgressValue(90);
  WaitPumping(1000);
  page.setProgressValue(100);
  WaitPumping(500);
}

// The file holds code-page-936 bytes whatever the system's ANSI code page, so it is merged and written here rather
// than through the profile calls. A file that is there but cannot be read is left alone, with what it holds.
// A file anyone could have written is read with a bound: a larger one is left as it is.
constexpr std::uint64_t kMaxLoginConfigBytes = 16u << 20;

void WriteLoginConfig(const std::string& installDir, const DistributionTags& tags) {
  const std::vector<IniValue> values = LoginConfigValues(tags);
  if (values.empty()) {
    LogLine("LoginConfig.ini: no tags, not written");
    return;
  }
  const std::string path = installDir + "\\" + std::string(product::kLoginConfigFile);
  const std::wstring name = WideString(Utf16FromCp936(path));
  // A link or a second name of another file in its place is not merged from but replaced by a file of its own.
  const bool elsewhere = NameLeadsElsewhere(name);
  if (elsewhere) LogLine("LoginConfig.ini: a link or a second name of another file, replaced as a name");
  std::optional<Bytes> existing = elsewhere ? std::nullopt : ReadPlainFile(name, kMaxLoginConfigBytes);
  if (!elsewhere && !existing && ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
    LogLine("LoginConfig.ini: there but unreadable or larger than 16 MiB, left as it is");
    return;
  }
  const std::string text =
      IniWithValues(existing ? AsText(*existing) : std::string_view(), product::kLoginConfigSection, values);
  // Relative to the install folder's checked handle, as the record is.
  const bool replaced = ReplaceFileInRealFolder(WideString(Utf16FromCp936(installDir)),
                                                WideString(Utf16FromCp936(product::kLoginConfigFile)), AsBytes(text));
  const std::size_t written = replaced ? values.size() : 0;
  LogLine("LoginConfig.ini: " + std::to_string(written) + " of " + std::to_string(values.size()) + " tags written");
}

// A silent run ends once both its own last steps (autorun registration, launch) and the report are done,
// whichever comes last: a report that is over at once (no adapter, no thread) must not end the process before
// the product is started. Exactly one of the two callers sees the count reach two.
std::atomic<int> silentPartsDone{0};

void SilentPartDone() {
  if (silentPartsDone.fetch_add(1) + 1 == 2) {
    CloseInstaller(EndProcess::Yes, HideWindows::No, 0, "installed, and the report is done");
  }
}

// Runs on the report thread once the report is done. In the wizard a visible window means the user is still on
// the page, whose close button ends the process later; a hidden one has nobody left to wait for.
void OnReportFinished(bool silent) {
  if (silent) {
    SilentPartDone();
    return;
  }
  HWND window = MainWindow();
  if (!window || !::IsWindowVisible(window)) {
    CloseInstaller(EndProcess::Yes, HideWindows::No, 0, "installed; the report is done and the page was closed");
  }
}

void StartReport(InstallJobPeers& peers, const InstallerContext& run, const std::string& installDir) {
  const bool silent = run.startup.silent;
  LogLine("report started");
  peers.startStatisticsReport(ReportInputs{installDir, run.tags}, [silent] { OnReportFinished(silent); });
}

// The report starts once the entry and the shortcuts are written. Started before them in a silent run, its
// lookups (the adapter address through WMI, the OS name through a child process) competed with the shortcuts for
// the processor and made the install end later (bench/README.md).
void Succeed(InstallJobPeers& peers, JobDisplay& page, const InstallerContext& run, const std::string& installDir) {
  LogLine("installed into " + LogText(installDir));
  WriteLoginConfig(installDir, run.tags);
  MarkPhase("LoginConfig.ini written");
  const bool silent = run.startup.silent;
  const std::optional<std::vector<std::uint64_t>> sizes = ArchiveFileSizes(peers.payloadArchive());
  peers.registerProduct(ProductRegistrationFor(installDir, settings::kHomeUrl, sizes ? BytesOnDrive(*sizes, 0) : 0),
                        ShortcutChoices{true, run.install.quickLaunch, run.install.desktopShortcut});
  MarkPhase("shortcuts written");
  InstallState& state = CurrentInstallState();
  state.installing = false;
  state.installDone = true;
  if (silent) silentPartsDone.store(0);
  StartReport(peers, run, installDir);
  if (silent) {
    if (HWND window = MainWindow()) ::ShowWindow(window, SW_HIDE);
    if (run.startup.runAfterInstall) {
      if (run.startup.autorunAtBoot) peers.registerAutorun(AutorunEntryFor(installDir));
      peers.launchMainProgram(installDir);
    }
    // The hidden process lives on until the report has been sent.
    SilentPartDone();
    return;
  }
  page.hideProgressBar();
  page.showFinishButton();
}

void Fail(JobDisplay& page, bool silent, const Failure& failure) {
  LogLine("install failed: " + failure.reason);
  page.hideProgressBar();
  page.showFailureText();
  page.showQuitButton();
  CurrentInstallState().installing = false;
  if (silent) CloseInstaller(EndProcess::Yes, HideWindows::No, failure.exitCode, "install failed: " + failure.reason);
}

}  // namespace

// installDir is the job's own: what handlers change while the job waits does not reach it.
void RunInstallJob(InstallJobPeers& peers, const std::string installDir) {
  const InstallerContext& run = Installer();
  JobDisplay& page = CurrentJobDisplay();
  const bool silent = run.startup.silent;
  const std::string mainProgramPath = installDir + "\\" + std::string(product::kMainProgramFile);

  MarkPhase("install job started");
  CurrentInstallState().installing = true;
  page.setCloseButtonEnabled(false);
  LogLine("install job: into " + LogText(installDir));
  // A linked folder is refused by the unpack before anything is written; nothing is ended or asked for it.
  if (FileExists(mainProgramPath) && !FolderIsLink(installDir)) {
    DealWithExistingInstallation(silent, installDir);
  }
  UnpackOutcome unpacked = UnpackPayload(peers.payloadArchive(), installDir, silent);
  if (!silent) FinishProgress(page);
  page.setCloseButtonEnabled(true);

  // The main program is checked again: a scanner may have taken it away right after it was written.
  if (unpacked.result == UnpackResult::Unpacked && FileExists(mainProgramPath)) {
    Succeed(peers, page, run, installDir);
  } else {
    Fail(page, silent, FailureOf(unpacked));
  }
}

}  // namespace tvl
