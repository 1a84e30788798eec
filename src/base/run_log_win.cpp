#include "base/run_log.h"

#include "base/codepage.h"
#include "base/decimal_text.h"
#include "base/kernel_handles.h"
#include "base/tick_count.h"
#include "base/unlinked_files.h"
#include "base/utf8.h"
#include "base/wide_text.h"

#include <string>

#include <windows.h>

namespace tvl {
namespace {

struct RunLogFile {
  RunLogFile() { ::InitializeCriticalSection(&writing); }
  // The section is never deleted: a thread that was given up on may still write a line while the process ends.
  UniqueFile file;
  std::uint32_t openedAt = 0;
  CRITICAL_SECTION writing;
};

RunLogFile& Log() {
  static RunLogFile log;
  return log;
}

}  // namespace

RunLogResult OpenRunLog(const std::u16string& path) {
  if (path.empty()) return {RunLogOpening::NotAFile, 0};
  DWORD attributes = ::GetFileAttributesW(Wide(path));
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))) {
    return {RunLogOpening::NotAFile, 0};
  }
  // Opened without emptying it, and without following a link at the name; emptied only once it is known to be
  // a plain file of its own.
  UniqueFile file(::CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return {RunLogOpening::CannotCreate, static_cast<std::uint32_t>(::GetLastError())};
  if (!IsPlainSingleFile(file.get())) return {RunLogOpening::NotAFile, 0};
  if (!::SetEndOfFile(file.get())) return {RunLogOpening::CannotCreate, static_cast<std::uint32_t>(::GetLastError())};
  RunLogFile& log = Log();
  log.openedAt = TickNow();
  log.file = std::move(file);
  return {RunLogOpening::Opened, 0};
}

void LogLine(std::string_view text) {
  RunLogFile& log = Log();
  if (!log.file) return;
  const std::uint32_t elapsed = TicksSince(log.openedAt);
  std::string line = "[" + PaddedDecimal(elapsed / 1000, 5, ' ') + "." + PaddedDecimal(elapsed % 1000, 3) + "] ";
  line.append(text);
  line.append("\r\n");
  // One write per line: a line is never split by another thread's, and is in the file once this returns.
  EnteredSection held(log.writing);
  DWORD written = 0;
  ::WriteFile(log.file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string LogText(std::string_view cp936) { return Utf8FromUtf16(Utf16FromCp936(cp936)); }

std::string LogError(std::uint32_t systemError) { return "system error " + std::to_string(systemError); }

}  // namespace tvl
