#pragma once
// ".lnk" files made through the shell's link object.

#include <string>

namespace tvl {

struct ShellLink {
  std::string target;
  std::string description;  // left unset when empty
  std::string arguments;    // left unset when empty
};

// Saves link to file (code-page-936 paths); false on any failure. COM must be initialised on this thread.
bool CreateShellLink(const std::string& file, const ShellLink& link);

}  // namespace tvl
