#include "reporting/os_name_worker.h"

#include "base/kernel_handles.h"
#include "base/phase_marks.h"
#include "reporting/statistics_report.h"
#include "reporting/system_info_run.h"
#include "reporting/system_info_text.h"

#include <atomic>

#include <windows.h>

namespace tvl {
namespace {

// systeminfo usually needs seconds; a minute means it hangs. The report stops waiting after four seconds anyway.
constexpr std::uint32_t kSystemInfoBoundMs = 60'000;

std::atomic<bool> workerStarted{false};
// Written by the worker before it sets osNameReady, read only after osNameReady was seen set.
std::string osName;
std::atomic<bool> osNameReady{false};

// Set when the name is published; manual-reset, so every waiter sees it. Null if it could not be made: waits
// then last their whole time.
HANDLE PublishedEvent() {
  static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void Publish(std::string name) {
  osName = std::move(name);
  osNameReady.store(true, std::memory_order_release);
  if (HANDLE event = PublishedEvent()) ::SetEvent(event);
}

DWORD WINAPI OsNameWorker(void*) {
  MarkPhase("OS name worker started");
  std::string name;
  try {
    const std::optional<Bytes> output = RunSystemInfo(kSystemInfoBoundMs);
    if (output && !output->empty()) name = OsNameFromSystemInfo(AsText(*output));
  } catch (...) {
    // Out of memory: an empty name sends the report to the version table.
    name.clear();
  }
  Publish(std::move(name));
  MarkPhase("OS name published");
  return 0;
}

}  // namespace

void StartOsNameWorker() {
  if (workerStarted.exchange(true)) return;
  osNameReady.store(false, std::memory_order_release);
  PublishedEvent();  // made before the worker can publish
  // The worker runs on by itself; its handle is not needed.
  const UniqueKernelHandle thread(::CreateThread(nullptr, 0, OsNameWorker, nullptr, 0, nullptr));
  if (!thread) {
    // No worker, no name: say so now rather than let the report wait four seconds for nothing.
    Publish({});
  }
}

void WaitForOsName(std::uint32_t milliseconds) {
  if (osNameReady.load(std::memory_order_acquire)) return;
  if (HANDLE event = PublishedEvent()) {
    ::WaitForSingleObject(event, milliseconds);
  } else {
    ::Sleep(milliseconds);
  }
}

std::optional<std::string> PublishedOsName() {
  if (!osNameReady.load(std::memory_order_acquire)) return std::nullopt;
  return osName;
}

}  // namespace tvl
