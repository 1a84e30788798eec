// Times silent installs of several installers side by side: each run starts from a clean machine state (no
// install folder, no uninstall entry, no shortcuts), the installers take turns, and every run is checked to have
// put every file, registry value and shortcut of the checklist in place.
//
//   install_race <checklist> <runs> <warm-ups> [<marked runs>]
//
// The checklist is UTF-8, one tab-separated item per line:
//   installer <label> <program> <arguments> [marks]
//                                               {install} in the arguments is the install folder; "marks": the
//                                               installer leaves phase marks (base/phase_marks.h)
//   install-folder <folder>                     the install folder from the first run on (else see below)
//   key <path below HKLM>                       the uninstall entry (32-bit registry view)
//   value <name>                                a value of that entry (a text, or a number compared as decimal)
//   file <path> <size>                          a file of the payload, relative to the install folder
//   folder <path>                               a folder of the payload, relative to the install folder
//   link <base> <path>                          a shortcut; base is install, programs or desktop
//   clean <base> <path>                         removed before each run, with the install folder and the entry
//
// Without an install-folder line the install folder is the entry's InstallLocation after the first installer's
// first run, which may choose its folder by itself. Per measured run it prints
//   run <label> <index> <installed ms> <exited ms> <peak working set KiB> <first file ms> <last file ms>
//       <entry ms> <last shortcut ms>
// where "installed" is the newest write time among the files, shortcuts and the entry (the moment the last of
// them was in place), measured from just before the process was created. These runs have no phase marks: the
// variables that ask for them are taken out of the installer's environment, since the marks cost the one side
// that writes them. After them each installer with "marks" runs <marked runs> times more (default 0), with
// TVL_PHASE_MARKS naming a file beside this program and TVL_PHASE_MEMORY set; such a run prints "marked-run" in
// place of "run", followed by the marks it left as
//   mark <label> <index> <name> <ms since the start> <working set KiB at the mark, 0 if not told>

#include "base/kernel_handles.h"
#include "base/registry_view.h"
#include "base/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

namespace {

using tvl::UniqueKernelHandle;

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Wide(const std::string& utf8) {
  std::u16string text = tvl::Utf16FromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

std::string Narrow(const std::wstring& text) {
  return tvl::Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "install_race: %s\n", message.c_str());
  std::exit(1);
}

struct Installer {
  std::string label;
  std::wstring program;
  std::wstring arguments;
  bool marks = false;
};

struct Checklist {
  std::vector<Installer> installers;
  std::wstring installFolder;
  std::wstring key;
  std::vector<std::wstring> values;
  std::vector<std::pair<std::wstring, std::uint64_t>> files;
  std::vector<std::wstring> folders;
  std::vector<std::pair<std::string, std::wstring>> links;
  std::vector<std::pair<std::string, std::wstring>> cleanups;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

Checklist ReadChecklist(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(std::string("cannot read the checklist ") + path);
  Checklist list;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> parts = SplitTabs(line);
    const std::string& kind = parts[0];
    auto need = [&](std::size_t count) {
      if (parts.size() != count) Fail("malformed checklist line: " + line);
    };
    if (kind == "installer") {
      if (parts.size() == 5 && parts[4] != "marks") Fail("malformed checklist line: " + line);
      if (parts.size() != 5) need(4);
      list.installers.push_back({parts[1], Wide(parts[2]), Wide(parts[3]), parts.size() == 5});
    } else if (kind == "install-folder") {
      need(2);
      list.installFolder = Wide(parts[1]);
    } else if (kind == "key") {
      need(2);
      list.key = Wide(parts[1]);
    } else if (kind == "value") {
      need(2);
      list.values.push_back(Wide(parts[1]));
    } else if (kind == "file") {
      need(3);
      list.files.emplace_back(Wide(parts[1]), std::stoull(parts[2]));
    } else if (kind == "folder") {
      need(2);
      list.folders.push_back(Wide(parts[1]));
    } else if (kind == "link" || kind == "clean") {
      need(3);
      (kind == "link" ? list.links : list.cleanups).emplace_back(parts[1], Wide(parts[2]));
    } else {
      Fail("unknown checklist item: " + kind);
    }
  }
  if (list.installers.empty() || list.key.empty() || list.files.empty()) Fail("the checklist names no installer, entry or file");
  return list;
}

std::uint64_t Ticks(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

std::uint64_t Now() {
  using PreciseTime = void(WINAPI*)(LPFILETIME);
  static const auto precise = reinterpret_cast<PreciseTime>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
  FILETIME time{};
  if (precise) {
    precise(&time);
  } else {
    ::GetSystemTimeAsFileTime(&time);
  }
  return Ticks(time);
}

double Milliseconds(std::uint64_t ticks) { return static_cast<double>(ticks) / 10000.0; }

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) Fail("no shell folder");
  return path;
}

class Machine {
 public:
  explicit Machine(const Checklist& list) : list_(list) {
    bases_["programs"] = ShellFolder(CSIDL_PROGRAMS);
    bases_["desktop"] = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  }

  void setInstallFolder(const std::wstring& folder) { bases_["install"] = folder; }
  const std::wstring& installFolder() { return bases_["install"]; }

  std::wstring resolve(const std::string& base, const std::wstring& relative) {
    auto found = bases_.find(base);
    if (found == bases_.end() || found->second.empty()) Fail("unknown or unset base folder: " + base);
    return found->second + L"\\" + relative;
  }

  // The entry's InstallLocation without its trailing backslash, or empty.
  std::wstring readInstallLocation() {
    std::wstring location = readValue(L"InstallLocation");
    while (!location.empty() && location.back() == L'\\') location.pop_back();
    return location;
  }

  std::wstring readValue(const std::wstring& name) {
    HKEY key = nullptr;
    const REGSAM access = KEY_QUERY_VALUE | tvl::Registry32BitView();
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, list_.key.c_str(), 0, access, &key) != ERROR_SUCCESS) {
      return {};
    }
    wchar_t data[2048] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t);
    DWORD type = 0;
    LONG status = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) return {};
    if (type == REG_DWORD && size == sizeof(DWORD)) {
      DWORD number = 0;
      std::memcpy(&number, data, sizeof number);
      return std::to_wstring(number);
    }
    if (type != REG_SZ) return {};
    return data;
  }

  void clean() {
    tvl::DeleteRegistryKeyIn32BitView(HKEY_LOCAL_MACHINE, list_.key.c_str());
    for (const auto& [base, relative] : list_.cleanups) RemoveTree(resolve(base, relative));
    if (bases_.count("install") && !bases_["install"].empty()) {
      RemoveTree(bases_["install"]);
      if (::GetFileAttributesW(bases_["install"].c_str()) != INVALID_FILE_ATTRIBUTES) {
        Fail("the install folder could not be removed: " + Narrow(bases_["install"]));
      }
    }
  }

  // When the parts of an installation were written: the first and the last payload file, the entry, the last
  // shortcut. All 0 when something is missing or incomplete (the first missing item is printed).
  struct WriteTimes {
    std::uint64_t firstFile = 0;
    std::uint64_t lastFile = 0;
    std::uint64_t entry = 0;
    std::uint64_t lastLink = 0;
    std::uint64_t newest() const { return std::max({lastFile, entry, lastLink}); }
  };

  WriteTimes writeTimes() {
    WriteTimes times;
    std::uint64_t newest = 0;
    auto fileTime = [&](const std::wstring& path, std::uint64_t expectedSize, bool checkSize) {
      WIN32_FILE_ATTRIBUTE_DATA data{};
      if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
          (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::fprintf(stderr, "missing: %s\n", Narrow(path).c_str());
        return false;
      }
      std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
      if (checkSize ? size != expectedSize : size == 0) {
        std::fprintf(stderr, "wrong size %llu: %s\n", static_cast<unsigned long long>(size), Narrow(path).c_str());
        return false;
      }
      newest = std::max(newest, Ticks(data.ftLastWriteTime));
      if (checkSize) times.firstFile = std::min(times.firstFile ? times.firstFile : ~0ull, Ticks(data.ftLastWriteTime));
      return true;
    };
    for (const auto& [relative, size] : list_.files) {
      if (!fileTime(resolve("install", relative), size, true)) return {};
    }
    times.lastFile = newest;
    newest = 0;
    for (const auto& [base, relative] : list_.links) {
      if (!fileTime(resolve(base, relative), 0, false)) return {};
    }
    times.lastLink = newest;
    for (const std::wstring& relative : list_.folders) {
      DWORD attributes = ::GetFileAttributesW(resolve("install", relative).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::fprintf(stderr, "missing folder: %s\n", Narrow(relative).c_str());
        return {};
      }
    }
    HKEY key = nullptr;
    const REGSAM access = KEY_READ | tvl::Registry32BitView();
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, list_.key.c_str(), 0, access, &key) != ERROR_SUCCESS) {
      std::fprintf(stderr, "missing: the uninstall entry\n");
      return {};
    }
    FILETIME keyTime{};
    LONG status = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, &keyTime);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) return {};
    times.entry = Ticks(keyTime);
    return times;
  }

  const std::wstring& valueName(std::size_t index) const { return list_.values[index]; }

  // Every value of the entry, in checklist order; a missing one fails the run.
  std::vector<std::wstring> entryValues() {
    std::vector<std::wstring> data;
    for (const std::wstring& name : list_.values) {
      std::wstring value = readValue(name);
      if (value.empty()) Fail("the entry lacks the value " + Narrow(name));
      data.push_back(value);
    }
    return data;
  }

 private:
  static void RemoveTree(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      ::DeleteFileW(path.c_str());
      return;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      WIN32_FIND_DATAW found{};
      HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
      if (search != INVALID_HANDLE_VALUE) {
        do {
          std::wstring name = found.cFileName;
          if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
      }
    }
    ::RemoveDirectoryW(path.c_str());
  }

  const Checklist& list_;
  std::map<std::string, std::wstring> bases_;
};

struct Mark {
  std::string name;
  double ms = 0;
  std::uint64_t workingSetKib = 0;  // the installer's working set at the mark
};

struct RunResult {
  double firstFileMs = 0;
  double lastFileMs = 0;
  double entryMs = 0;
  double lastLinkMs = 0;
  double installedMs = 0;
  double exitedMs = 0;
  std::uint64_t peakKib = 0;
  DWORD exitCode = 0;
  std::vector<Mark> marks;
};

// The folder of this program, where the marks file goes.
std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\'));
}

std::vector<Mark> ReadMarks(const std::wstring& path, std::uint64_t start) {
  std::vector<Mark> marks;
  std::ifstream in(Narrow(path), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> parts = SplitTabs(line);
    if (parts.size() != 2 && parts.size() != 4) continue;
    const std::uint64_t time = std::stoull(parts[1]);
    marks.push_back({parts[0], time > start ? Milliseconds(time - start) : 0.0,
                     parts.size() == 4 ? std::stoull(parts[2]) : 0});
  }
  return marks;
}

std::wstring Expand(std::wstring text, const std::wstring& installFolder) {
  const std::wstring token = L"{install}";
  for (std::size_t at = text.find(token); at != std::wstring::npos; at = text.find(token, at)) {
    text.replace(at, token.size(), installFolder);
    at += installFolder.size();
  }
  return text;
}

// marked: with the phase marks and the memory at each (only installers that leave them are run so); otherwise
// every variable that asks ours to measure itself is taken out of the environment the installer inherits.
RunResult RunOnce(const Installer& installer, Machine& machine, bool marked) {
  std::wstring command = L"\"" + installer.program + L"\" " + Expand(installer.arguments, machine.installFolder());
  std::wstring folder = installer.program.substr(0, installer.program.find_last_of(L'\\'));
  static const std::wstring marksFile = OwnFolder() + L"\\phase-marks.txt";
  ::DeleteFileW(marksFile.c_str());
  ::SetEnvironmentVariableW(L"TVL_PHASE_MARKS", marked ? marksFile.c_str() : nullptr);
  ::SetEnvironmentVariableW(L"TVL_PHASE_MEMORY", marked ? L"1" : nullptr);
  ::SetEnvironmentVariableW(L"TVL_REPAINT_TIMES", nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION created{};
  std::uint64_t start = Now();
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &created)) {
    Fail("cannot start " + Narrow(installer.program));
  }
  UniqueKernelHandle process(created.hProcess);
  UniqueKernelHandle thread(created.hThread);
  RunResult result;
  // The working set is sampled while the process runs: its peak is not readable once it has gone.
  while (::WaitForSingleObject(process.get(), 2) == WAIT_TIMEOUT) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (::GetProcessMemoryInfo(process.get(), &counters, sizeof(counters))) {
      result.peakKib = std::max<std::uint64_t>(result.peakKib, counters.PeakWorkingSetSize / 1024);
    }
  }
  result.exitedMs = Milliseconds(Now() - start);
  ::GetExitCodeProcess(process.get(), &result.exitCode);
  if (machine.installFolder().empty()) machine.setInstallFolder(machine.readInstallLocation());
  if (machine.installFolder().empty()) Fail(installer.label + " left no InstallLocation in the uninstall entry");
  Machine::WriteTimes times = machine.writeTimes();
  if (times.newest() == 0) Fail(installer.label + " did not install everything");
  auto since = [start](std::uint64_t time) { return time > start ? Milliseconds(time - start) : 0.0; };
  result.firstFileMs = since(times.firstFile);
  result.lastFileMs = since(times.lastFile);
  result.entryMs = since(times.entry);
  result.lastLinkMs = since(times.lastLink);
  result.installedMs = since(times.newest());
  if (marked) result.marks = ReadMarks(marksFile, start);
  ::DeleteFileW(marksFile.c_str());
  return result;
}

// One run of installer from a clean state, checked, and printed as kind with index unless index is negative (a
// warm-up).
void RaceOnce(const Installer& installer, Machine& machine, std::vector<std::wstring>& reference, const char* kind,
              int index, bool marked) {
  machine.clean();
  RunResult result = RunOnce(installer, machine, marked);
  if (result.exitCode != 0) {
    Fail(installer.label + " ended with exit code " + std::to_string(result.exitCode));
  }
  // All installers must have written the same entry, or the comparison is not a fair one.
  std::vector<std::wstring> values = machine.entryValues();
  if (reference.empty()) reference = values;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] != reference[i]) {
      Fail(installer.label + " wrote " + Narrow(machine.valueName(i)) + " = " + Narrow(values[i]) + ", expected " +
           Narrow(reference[i]));
    }
  }
  if (index < 0) return;
  std::printf("%s\t%s\t%d\t%.2f\t%.2f\t%llu\t%.2f\t%.2f\t%.2f\t%.2f\n", kind, installer.label.c_str(), index,
              result.installedMs, result.exitedMs, static_cast<unsigned long long>(result.peakKib), result.firstFileMs,
              result.lastFileMs, result.entryMs, result.lastLinkMs);
  for (const Mark& mark : result.marks) {
    std::printf("mark\t%s\t%d\t%s\t%.2f\t%llu\n", installer.label.c_str(), index, mark.name.c_str(), mark.ms,
                static_cast<unsigned long long>(mark.workingSetKib));
  }
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: install_race <checklist> <runs> <warm-ups> [<marked runs>]\n");
    return 2;
  }
  Checklist list = ReadChecklist(Narrow(argv[1]).c_str());
  const int runs = std::stoi(argv[2]);
  const int warmUps = std::stoi(argv[3]);
  const int markedRuns = argc == 5 ? std::stoi(argv[4]) : 0;
  Machine machine(list);
  if (!list.installFolder.empty()) machine.setInstallFolder(list.installFolder);

  machine.clean();
  std::vector<std::wstring> reference;
  for (int round = 0; round < warmUps + runs; ++round) {
    for (std::size_t turn = 0; turn < list.installers.size(); ++turn) {
      // Alternate who goes first, so a drift over the session falls on both sides alike.
      const Installer& installer = list.installers[(turn + static_cast<std::size_t>(round)) % list.installers.size()];
      RaceOnce(installer, machine, reference, "run", round < warmUps ? -1 : round - warmUps, false);
    }
  }
  for (int round = 0; round < markedRuns; ++round) {
    for (const Installer& installer : list.installers) {
      if (installer.marks) RaceOnce(installer, machine, reference, "marked-run", round, true);
    }
  }
  machine.clean();
  std::printf("install-folder\t%s\n", Narrow(machine.installFolder()).c_str());
  return 0;
}
