#include "base/callback_guard.h"

#include "base/run_log.h"

#include <atomic>
#include <string>

namespace tvl {
namespace {

std::atomic<std::uint32_t> caught{0};

}  // namespace

void NoteCallbackException(const char* callback) noexcept {
  caught.fetch_add(1, std::memory_order_relaxed);
  // The line itself needs memory, which may be what ran out.
  try {
    LogLine(std::string("exception caught in ") + callback + "; the message got the default answer");
  } catch (...) {
  }
}

std::uint32_t CaughtCallbackExceptions() noexcept { return caught.load(std::memory_order_relaxed); }

}  // namespace tvl
