#pragma once
// The one guard around every callback Windows calls into our code (window and subclass procedures, timer
// procedures). Windows' own frames are not built to be unwound by a C++ exception, so none may leave a callback.
// An exception that escapes the body is caught, recorded (a run-log line and CaughtCallbackExceptions) and the
// callback answers as if our code had not handled the message: a window procedure gives what the default or
// previous procedure gives, a timer procedure returns. The program carries on; only the one message is lost.
// Windows only.

#include <cstdint>
#include <type_traits>
#include <utility>

#include <windows.h>

namespace tvl {

// Records one exception caught by the guard in the named callback.
void NoteCallbackException(const char* callback) noexcept;

// How many exceptions the guard has caught in this process.
std::uint32_t CaughtCallbackExceptions() noexcept;

// Runs body(); if it throws, records it and returns fallback() instead (void bodies take no fallback).
template <typename Body, typename Fallback>
auto GuardCallback(const char* callback, Body&& body, Fallback&& fallback) noexcept -> decltype(body()) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    NoteCallbackException(callback);
  }
  return std::forward<Fallback>(fallback)();
}

template <typename Body>
void GuardCallback(const char* callback, Body&& body) noexcept {
  static_assert(std::is_void_v<decltype(body())>, "a callback with a result needs a fallback");
  try {
    std::forward<Body>(body)();
  } catch (...) {
    NoteCallbackException(callback);
  }
}

// A window procedure's body, falling back on DefWindowProcW for the message.
template <typename Body>
LRESULT GuardWindowProcedure(const char* callback, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             Body&& body) noexcept {
  return GuardCallback(callback, std::forward<Body>(body),
                       [&] { return ::DefWindowProcW(window, message, wParam, lParam); });
}

}  // namespace tvl
