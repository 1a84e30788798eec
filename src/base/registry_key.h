#pragma once
// Owner of an opened or created registry key (RegCreateKeyExW, RegOpenKeyExW). Windows only.

#include "base/last_error.h"
#include "base/unique_handle.h"

#include <windows.h>

namespace tvl {

using UniqueRegKey = UniqueHandle<ReleasedBy<HKEY, ::RegCloseKey>>;

}  // namespace tvl
