#pragma once
// Owners of the kernel32 handles and blocks: files, snapshots, searches, processes and threads, the argument
// list CommandLineToArgvW allocates, and an entered critical section. None of their releases changes the last
// error. Windows only.

#include "base/last_error.h"
#include "base/unique_handle.h"

#include <windows.h>

namespace tvl {

// CreateFileW and CreateToolhelp32Snapshot fail with INVALID_HANDLE_VALUE.
using UniqueFile = UniqueHandle<ReleasedBy<HANDLE, ::CloseHandle, FailsWith::InvalidHandleValue>>;
using UniqueSnapshot = UniqueFile;
// Processes, threads, events and timers fail with a null handle.
using UniqueKernelHandle = UniqueHandle<ReleasedBy<HANDLE, ::CloseHandle>>;
// FindFirstFileW: closed with FindClose, not CloseHandle.
using UniqueFindHandle = UniqueHandle<ReleasedBy<HANDLE, ::FindClose, FailsWith::InvalidHandleValue>>;
// CommandLineToArgvW: one LocalAlloc block holding the pointers and the texts.
using UniqueArgumentList = UniqueHandle<ReleasedBy<wchar_t**, ::LocalFree>>;

// A critical section entered for the owner's lifetime; the section itself is its user's to initialise and delete.
class EnteredSection {
 public:
  explicit EnteredSection(CRITICAL_SECTION& section) : section_(section) { ::EnterCriticalSection(&section_); }
  ~EnteredSection() { ::LeaveCriticalSection(&section_); }
  EnteredSection(const EnteredSection&) = delete;
  EnteredSection& operator=(const EnteredSection&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

}  // namespace tvl
