#pragma once
// Keeps the calling thread's last-error value across a release, so an owner that goes out of scope on a
// failure path leaves the failing call's code for the caller to read. Windows only.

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

}  // namespace tvl
