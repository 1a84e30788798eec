#include "installer/core/archive_entry_path.h"

#include <algorithm>

namespace tvl {
namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool OnlyDotsAndBlanks(std::u16string_view component) {
  return std::all_of(component.begin(), component.end(), [](char16_t c) { return c == u'.' || c == u' '; });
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
    if (OnlyDotsAndBlanks(component)) return std::nullopt;
    if (!path.empty()) path.push_back(u'\\');
    path.append(component);
  }
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace tvl
