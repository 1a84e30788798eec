#pragma once
// ".lnk" files made through the shell's link object.

#include <string>

namespace tvl {

struct ShellLink {
  std::string target;
  std::string description;  // left unset when empty
  std::string arguments;    // left unset when empty
};

// Saves link (code-page-936 texts) to file, named in UTF-16 as the shell names its folders; false on any failure.
// COM must be initialised on this thread.
bool CreateShellLink(const std::u16string& file, const ShellLink& link);

}  // namespace tvl
