#pragma once
// Keeps the calling thread's last-error value across a release, so an owner that goes out of scope on a
// failure path leaves the failing call's code for the caller to read; and the traits of the owners whose
// release is one call taking the handle alone. Windows only.

#include <windows.h>

namespace tvl {

class LastErrorKept {
 public:
  LastErrorKept() : error_(::GetLastError()) {}
  ~LastErrorKept() { ::SetLastError(error_); }
  LastErrorKept(const LastErrorKept&) = delete;
  LastErrorKept& operator=(const LastErrorKept&) = delete;

 private:
  DWORD error_;
};

// What the creating call answers on failure.
enum class FailsWith { Null, InvalidHandleValue };

// UniqueHandle traits for a handle released by Release(handle), keeping the last error.
template <typename HandleType, auto Release, FailsWith failure = FailsWith::Null>
struct ReleasedBy {
  using Handle = HandleType;
  static Handle Invalid() {
    if constexpr (failure == FailsWith::InvalidHandleValue) {
      return INVALID_HANDLE_VALUE;
    } else {
      return nullptr;
    }
  }
  static void Close(Handle handle) {
    LastErrorKept kept;
    Release(handle);
  }
};

}  // namespace tvl
