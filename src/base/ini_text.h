#pragma once
// The text of an ini file as bytes: the profile calls of Windows read and write such files in the ANSI code page
// of whatever system runs them, so the program reads and writes them itself, in code page 936 everywhere.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tvl {

struct IniValue {
  std::string key;
  std::string value;  // code-page-936 text
};

// The text with each value set in section, one after the other, the way WritePrivateProfileString sets a value:
// section and key names match without regard to ASCII case, the first match counts; an existing key's line
// becomes key=value under the key's own spelling; a new key goes after the last line of its section that is not
// blank; a missing section is added at the end. Every other line stays byte for byte; lines this adds end in
// CR LF, and so does the text. Leading blanks of a value are not kept, as the profile calls drop them.
std::string IniWithValues(std::string_view text, std::string_view section, std::span<const IniValue> values);

// The value of key in section, as GetPrivateProfileString gives it: without surrounding blanks and without one
// pair of enclosing quotes. Nothing when the section or the key is absent.
std::optional<std::string> IniValueOf(std::string_view text, std::string_view section, std::string_view key);

}  // namespace tvl
