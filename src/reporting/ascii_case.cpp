/*
 * Ignores case for ASCII letters in code-page-936 text. The search and the prefix test compare
 * equal-length slices byte by byte through one helper. Lower-casing steps over double-byte
 * characters whole.
 */
#include "reporting/ascii_case.h"

namespace tvl {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// In code page 936, a byte from 0x81 to 0xFE opens a double-byte character.
bool IsLeadByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

}  // namespace

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  // This guard runs before the loop, so a from past the end, or a needle longer than what remains,
  // gives npos without unsigned wrap-around.
  if (from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
    if (EqualNoCase(text.substr(at, needle.size()), needle)) return at;
  }
  return std::string_view::npos;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::string LowerAscii(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lead byte in the last position has no trail byte. It falls through to Lower, which leaves
    // it unchanged.
    if (IsLeadByte(text[i]) && i + 1 < text.size()) {
      lower += text[i];
      lower += text[++i];
      continue;
    }
    lower += Lower(text[i]);
  }
  return lower;
}

}  // namespace tvl
