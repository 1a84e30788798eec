#pragma once
// The one way a link reaches the shell: opening a web address in the user's browser. A seam, so that tests see
// what would be opened without starting a browser.

#include <string_view>

namespace tvl {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // url is code-page-936 bytes. A failure of the shell is not reported.
  virtual void open(std::string_view url) = 0;
};

// The opener in force: the shell's unless a test installed another.
UrlOpener& CurrentUrlOpener();

// Installs opener (not owned); nullptr restores the shell's.
void SetUrlOpener(UrlOpener* opener);

}  // namespace tvl
