#include "reporting/http_status_line.h"

namespace tvl {

std::optional<int> HttpStatusCode(std::string_view headerBlock) {
  constexpr std::string_view kVersion = "HTTP/";
  if (headerBlock.substr(0, kVersion.size()) != kVersion) return std::nullopt;
  std::size_t blank = headerBlock.find(' ');
  std::size_t lineEnd = headerBlock.find_first_of("\r\n");
  if (blank == std::string_view::npos || blank > lineEnd) return std::nullopt;
  std::string_view code = headerBlock.substr(blank + 1, 4);
  if (code.size() < 3) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (code[i] < '0' || code[i] > '9') return std::nullopt;
    value = value * 10 + (code[i] - '0');
  }
  // "200" ends the line or is followed by its reason text.
  if (code.size() == 4 && code[3] != ' ' && code[3] != '\r' && code[3] != '\n') return std::nullopt;
  return value;
}

}  // namespace tvl
