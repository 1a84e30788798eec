#pragma once
// The install folder: the default choice among the fixed drives, free space in gigabytes, and the refusal of a
// drive root. Pure rules; the platform side supplies the drives and the free-space query.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// "C:\" for a Windows folder of C:\Windows: the text up to the first backslash, then a backslash.
std::string SystemRootFromWindowsDir(std::string_view windowsDir);

// A drive root "X:\" from a letter ("X"), a drive ("X:") or a root ("X:\").
std::string DriveRootFrom(std::string_view drive);

// Free bytes in tenths of a gigabyte (2^30 bytes), rounded half up.
std::uint64_t FreeSpaceTenths(std::uint64_t freeBytes);

// Whole gigabytes of the value rounded to one decimal (so 20.96 GB counts as 21).
std::uint64_t FreeSpaceGbFromBytes(std::uint64_t freeBytes);

// The rounded value without trailing zeros: "12.3", "12" or "0".
std::string FreeSpaceTextFromBytes(std::uint64_t freeBytes);

struct DriveFacts {
  std::string systemRoot;                    // e.g. "C:\"
  std::vector<std::string> fixedDriveRoots;  // "X:\" in drive-letter order
  std::string programFiles;                  // the "ProgramFiles" variable
};

// How much room the drives have: the system's in default_install_dir_win.cpp, a table in tests.
class FreeSpaceLookup {
 public:
  virtual ~FreeSpaceLookup() = default;
  // Whole free gigabytes of a drive root; 0 when it cannot be asked.
  virtual std::uint64_t freeGb(const std::string& root) = 0;
};

// The default `installDir`: the fixed drive with the most free space other than the system drive (when there
// is another), else the Program Files folder; either way followed by "tarvola".
std::string ChooseDefaultInstallDir(const DriveFacts& drives, FreeSpaceLookup& freeSpace);

struct InstallDirCheck {
  bool accepted = true;
  std::string message;  // code-page-936 text shown when refused
  // The folder the next attempt goes into: the one checked, or for a drive's root its "tarvola" folder.
  std::string folder;
};

// A folder with a character that no file name may hold ('?', '*', '<', '>', '"', '|', ':', control characters) is
// refused and kept as it is: a character that code page 936 cannot hold comes in as '?'. A drive root ("D:\",
// "D:", "D:\\", "D:/") or a share's root is refused with the folder "D:\tarvola", so that the next attempt goes
// into a folder. A folder that is not a full path ("tarvola", "\tarvola", "D:tarvola", nothing) or holds a
// step of dots ("D:\.", "D:\x\..") is refused and kept as it is. The rules are those of a /D= folder.
InstallDirCheck CheckInstallDir(std::string_view installDir);

}  // namespace tvl
