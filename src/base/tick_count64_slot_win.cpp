// The compiler's static thread library (winpthreads) was built for Vista and calls GetTickCount64 in its timed
// waits; importing that function would make Windows XP refuse to load every program that links the C++
// runtime. This file defines the import's address slot itself, so the linker takes nothing from kernel32 for
// it: the slot points at a function that calls kernel32's GetTickCount64 where there is one, and keeps a
// 64-bit count from GetTickCount where there is not. Each program we ship links it (tvl_shipped_program).

#include "base/system_function.h"
#include "base/tick_count.h"

#include <atomic>
#include <cstdint>

#include <windows.h>

namespace tvl {
namespace {

using TickCount64Function = ULONGLONG(WINAPI*)();

// Plain atomics, not a function-local static: its guard could itself end up waiting in winpthreads.
std::atomic<bool> lookedUp{false};
std::atomic<TickCount64Function> systemTickCount64{nullptr};
std::atomic<std::uint64_t> lastCount{0};

ULONGLONG WINAPI TickCount64() {
  if (!lookedUp.load(std::memory_order_acquire)) {
    // Threads racing here all find the same answer.
    systemTickCount64.store(SystemFunction<TickCount64Function>(L"kernel32.dll", "GetTickCount64"),
                            std::memory_order_relaxed);
    lookedUp.store(true, std::memory_order_release);
  }
  if (TickCount64Function system = systemTickCount64.load(std::memory_order_relaxed)) return system();
  // The reading is taken after the last count is loaded, so a thread that lost the race reads again rather
  // than mistaking its older reading for a wrap.
  std::uint64_t previous = lastCount.load();
  std::uint64_t next = 0;
  do {
    next = ExtendedTick(previous, ::GetTickCount());
  } while (!lastCount.compare_exchange_weak(previous, next));
  return next;
}

}  // namespace
}  // namespace tvl

// The name the import library would have given the slot, decorated as each architecture does.
#ifdef _WIN64
#define TVL_TICK_COUNT64_SLOT "__imp_GetTickCount64"
#else
#define TVL_TICK_COUNT64_SLOT "__imp__GetTickCount64@0"
#endif

extern "C" {
ULONGLONG(WINAPI* tvlTickCount64Slot)() __asm__(TVL_TICK_COUNT64_SLOT) = tvl::TickCount64;
}
