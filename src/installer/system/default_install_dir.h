#pragma once

#include <string>

namespace tvl {

// The default install folder for this machine (code-page-936, no trailing backslash), e.g. "D:\tarvola" or
// the Program Files folder + "\tarvola". The caller stores it in `installDir`.
std::string DefaultInstallDir();

}  // namespace tvl
