#pragma once

#include <string>

namespace tvl {

// The default install folder for this machine (code-page-936, no trailing backslash), e.g. "D:\tarvola" or
// the Program Files folder + "\tarvola". Start-up takes it as the first install folder where /D= gives none.
std::string DefaultInstallDir();

}  // namespace tvl
