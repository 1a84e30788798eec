#include "installer/core/install_dir.h"

#include "base/codepage.h"
#include "base/text_between.h"
#include "installer/core/deploy_arguments.h"

namespace tvl {
namespace {

constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;
constexpr std::string_view kFolderName = "tarvola";

std::string JoinFolder(std::string_view base, std::string_view name) {
  std::string path(base);
  if (path.empty() || path.back() != '\\') path.push_back('\\');
  path.append(name);
  return path;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Characters Windows keeps out of every file name, the colon included. A character the folder box or the shell
// gave that code page 936 cannot hold arrives here as '?', so this also finds a folder that would not be the one
// the user chose.
bool HasForbiddenCharacter(std::string_view folder) {
  constexpr std::string_view kForbidden = "?*<>\"|";
  for (std::size_t i = 0; i < folder.size(); ++i) {
    const auto c = static_cast<unsigned char>(folder[i]);
    // The trail byte of a double-byte character may have the value of '|'.
    if (c >= 0x81 && c <= 0xFE) {
      ++i;
      continue;
    }
    if (c < 0x20 || kForbidden.find(static_cast<char>(c)) != std::string_view::npos) return true;
    // A colon belongs only after the drive letter; elsewhere Windows reads it as a stream name.
    if (c == ':' && i != 1) return true;
  }
  return false;
}

}  // namespace

std::string SystemRootFromWindowsDir(std::string_view windowsDir) {
  return TextBetween(windowsDir, "", "\\") + "\\";
}

std::string DriveRootFrom(std::string_view drive) {
  std::string root(drive);
  if (EndsWith(root, ":\\")) return root;
  // A bare "X:" would otherwise become "X::\" and be read as a missing drive.
  if (EndsWith(root, ":")) return root + "\\";
  return root + ":\\";
}

std::uint64_t FreeSpaceTenths(std::uint64_t freeBytes) {
  // Split so that neither product can overflow: whole gigabytes, then the rounded tenths of the rest.
  std::uint64_t whole = freeBytes / kGigabyte;
  std::uint64_t rest = freeBytes % kGigabyte;
  return whole * 10 + (rest * 10 + kGigabyte / 2) / kGigabyte;
}

std::uint64_t FreeSpaceGbFromBytes(std::uint64_t freeBytes) { return FreeSpaceTenths(freeBytes) / 10; }

std::string FreeSpaceTextFromBytes(std::uint64_t freeBytes) {
  std::uint64_t tenths = FreeSpaceTenths(freeBytes);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text.push_back('.');
    text.push_back(static_cast<char>('0' + tenths % 10));
  }
  return text;
}

std::string ChooseDefaultInstallDir(const DriveFacts& drives, FreeSpaceLookup& freeSpace) {
  std::vector<std::string> candidates = drives.fixedDriveRoots;
  if (candidates.size() >= 2) {
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
      if (*it == drives.systemRoot) {
        candidates.erase(it);
        break;
      }
    }
  } else if (candidates.empty()) {
    candidates.push_back(drives.systemRoot);
  }

  const std::string* pick = nullptr;
  std::uint64_t most = 0;
  for (const std::string& candidate : candidates) {
    std::uint64_t free = freeSpace.freeGb(candidate);
    // Strictly more: on a tie the earlier drive letter keeps its place.
    if (!pick || free > most) {
      pick = &candidate;
      most = free;
    }
  }

  if (*pick != drives.systemRoot) return JoinFolder(*pick, kFolderName);
  // Without the variable the folder would be "\tarvola", the root of whatever drive is current.
  if (drives.programFiles.empty()) return JoinFolder(drives.systemRoot + "Program Files", kFolderName);
  return JoinFolder(drives.programFiles, kFolderName);
}

InstallDirCheck CheckInstallDir(std::string_view installDir) {
  static const std::string kRootRefused = Cp936FromUtf16(u"请勿将软件安装在驱动器根目录！");
  static const std::string kCharactersRefused = Cp936FromUtf16(u"安装目录中含有无法使用的字符，请更换安装目录！");
  static const std::string kNotFullRefused =
      Cp936FromUtf16(u"安装目录必须是完整的路径（如 D:\\tarvola），请更换安装目录！");
  static const std::string kDotsRefused =
      Cp936FromUtf16(u"安装目录中不能含有“.”或“..”这样的目录名，请更换安装目录！");
  const std::string asGiven(installDir);
  // Kept as it is, so that the user sees and mends what was typed.
  if (HasForbiddenCharacter(installDir)) return {false, kCharactersRefused, asGiven};
  // The same judgement as a folder given with /D=: files go to installDir + "\" + name, so "D:", "D:\\" and
  // "D:/" would put them into the root just as "D:\" does, "tarvola" or "\tarvola" into whatever the current
  // folder or drive is, and "D:\." or "D:\x\.." resolve to the root again.
  const FolderChoice choice = ReadInstallFolderArgument(Utf16FromCp936(installDir));
  switch (choice.verdict) {
    case FolderVerdict::Accepted: return {true, {}, asGiven};
    case FolderVerdict::DriveRoot:
      // The next attempt goes into a folder of it.
      return {false, kRootRefused, JoinFolder(choice.folder, kFolderName)};
    case FolderVerdict::RelativeStep: return {false, kDotsRefused, asGiven};
    case FolderVerdict::NotInCodePage: return {false, kCharactersRefused, asGiven};
    case FolderVerdict::Empty:
    case FolderVerdict::NotAbsolute: return {false, kNotFullRefused, asGiven};
  }
  return {false, kNotFullRefused, asGiven};
}

}  // namespace tvl
