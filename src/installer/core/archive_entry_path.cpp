#include "installer/core/archive_entry_path.h"

#include <algorithm>

namespace tvl {
namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool OnlyDotsAndBlanks(std::u16string_view component) {
  return std::all_of(component.begin(), component.end(), [](char16_t c) { return c == u'.' || c == u' '; });
}

// Characters no file name may hold on Windows; the separators and ':' are dealt with before.
bool IsForbidden(char16_t c) {
  return c < 0x20 || c == 0x7F || std::u16string_view(u"<>\"|?*").find(c) != std::u16string_view::npos;
}

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool EqualsAsciiCaseless(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9 open the device, whatever extension follows and with blanks before
// it: "nul.txt" and "CON .log" are devices too. Windows also takes the superscript digits 1, 2 and 3 (Latin-1
// U+00B9, U+00B2, U+00B3) as digits there, so "COM\u00B9" is COM1.
bool IsDeviceName(std::u16string_view component) {
  std::u16string_view base = component.substr(0, component.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  for (std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL"}) {
    if (EqualsAsciiCaseless(base, device)) return true;
  }
  if (base.size() == 4 && ((base[3] >= u'1' && base[3] <= u'9') || base[3] == u'\u00B9' || base[3] == u'\u00B2' ||
                            base[3] == u'\u00B3')) {
    return EqualsAsciiCaseless(base.substr(0, 3), u"COM") || EqualsAsciiCaseless(base.substr(0, 3), u"LPT");
  }
  return false;
}

// Windows trims trailing dots and blanks, so "a." would be written as "a"; such a name is refused rather than
// written somewhere else than it says.
bool IsSafeComponent(std::u16string_view component) {
  if (OnlyDotsAndBlanks(component)) return false;
  if (component.back() == u'.' || component.back() == u' ') return false;
  if (std::any_of(component.begin(), component.end(), IsForbidden)) return false;
  return !IsDeviceName(component);
}

}  // namespace

std::optional<std::u16string> SafeEntryPath(std::u16string_view name) {
  if (name.empty() || IsSeparator(name.front())) return std::nullopt;
  if (name.find(u':') != std::u16string_view::npos) return std::nullopt;

  std::u16string path;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::u16string_view component = name.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == u".") continue;
    if (!IsSafeComponent(component)) return std::nullopt;
    if (!path.empty()) path.push_back(u'\\');
    path.append(component);
  }
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace tvl
