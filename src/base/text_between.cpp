#include "base/text_between.h"

namespace tvl {

std::string TextBetween(std::string_view source, std::string_view start, std::string_view end) {
  std::size_t from = 0;
  if (!start.empty()) {
    std::size_t at = source.find(start);
    if (at == std::string_view::npos) return {};
    from = at + start.size();
  }
  if (end.empty()) return std::string(source.substr(from));
  std::size_t to = source.find(end, from);
  if (to == std::string_view::npos) return {};
  return std::string(source.substr(from, to - from));
}

}  // namespace tvl
