#pragma once
// Owners of the kernel32 handles and blocks: files, snapshots, searches, processes and threads, and the
// argument list CommandLineToArgvW allocates. None of their releases changes the last error. Windows only.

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

}  // namespace tvl
