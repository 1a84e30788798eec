#pragma once
// Run-time lookup of system functions newer than the oldest Windows we start on: importing them would make
// the loader refuse the whole program there. Windows only.

#include <windows.h>

namespace tvl {

// The function `name` of a DLL this process has already loaded (one it imports), or null where that Windows
// lacks it. FunctionPointer carries the calling convention, e.g. BOOL(WINAPI*)(HANDLE, PBOOL).
template <typename FunctionPointer>
FunctionPointer SystemFunction(const wchar_t* module, const char* name) {
  HMODULE loaded = ::GetModuleHandleW(module);
  if (!loaded) return nullptr;
  return reinterpret_cast<FunctionPointer>(reinterpret_cast<void*>(::GetProcAddress(loaded, name)));
}

}  // namespace tvl
