#pragma once
// Which texts a link may hand to the shell: the shell's "open" would just as well run a program, open a local
// file or start any registered protocol handler, so only plain web addresses pass.

#include <string_view>

namespace tvl {

// True for an address that starts with "http://" or "https://" (any letter case), names something after the
// scheme, and holds no blank, control character or double quote that could end the address early on the
// browser's command line. Other bytes, including code-page-936 characters, are left to the browser.
bool IsWebAddress(std::string_view url);

}  // namespace tvl
