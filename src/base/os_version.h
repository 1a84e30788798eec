#pragma once

#include <string>

namespace tvl {

// The name of the running Windows from its true version numbers, which compatibility settings do not change
// (see OsNameFromVersion in base/os_name.h).
std::string OsNameFromVersion();

}  // namespace tvl
