#pragma once
// The status code of a response, from the raw header block the request hands back.

#include <optional>
#include <string_view>

namespace tvl {

// The three-digit code of a first line such as "HTTP/1.1 200 OK"; nothing when the block does not start with one.
std::optional<int> HttpStatusCode(std::string_view headerBlock);

}  // namespace tvl
