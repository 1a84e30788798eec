#pragma once
// Owners of the kernel32 handles and blocks: files, snapshots, searches, processes and threads, and the
// argument list CommandLineToArgvW allocates. None of their releases changes the last error. Windows only.

#include "base/last_error.h"
#include "base/unique_handle.h"

#include <windows.h>

namespace tvl {

// CreateFileW and CreateToolhelp32Snapshot fail with INVALID_HANDLE_VALUE.
struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) {
    LastErrorKept kept;
    ::CloseHandle(handle);
  }
};
using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueSnapshot = UniqueHandle<FileHandleTraits>;

// Processes, threads, events and timers fail with a null handle.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) {
    LastErrorKept kept;
    ::CloseHandle(handle);
  }
};
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

// FindFirstFileW: closed with FindClose, not CloseHandle.
struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) {
    LastErrorKept kept;
    ::FindClose(handle);
  }
};
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;

// CommandLineToArgvW: one LocalAlloc block holding the pointers and the texts.
struct ArgumentListTraits {
  using Handle = wchar_t**;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle arguments) {
    LastErrorKept kept;
    ::LocalFree(arguments);
  }
};
using UniqueArgumentList = UniqueHandle<ArgumentListTraits>;

}  // namespace tvl
