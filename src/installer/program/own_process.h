#pragma once
// What the installer knows about its own start: its command line and its file name, as code-page-936 text.

#include <string>

namespace tvl {

// The whole command line, program path included.
std::string OwnCommandLine();

// The executable's file name without its folder, e.g. "TvlInstall_abc_bid_12.exe".
std::string OwnFileName();

}  // namespace tvl
