#pragma once
// Owner of an opened or created registry key. Windows only.

#include "base/last_error.h"
#include "base/unique_handle.h"

#include <windows.h>

namespace tvl {

// RegCreateKeyExW / RegOpenKeyExW; RegCloseKey.
struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle key) {
    LastErrorKept kept;
    ::RegCloseKey(key);
  }
};
using UniqueRegKey = UniqueHandle<RegistryKeyTraits>;

}  // namespace tvl
