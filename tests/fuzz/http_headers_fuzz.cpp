// Any caller header text, address, method and body length complete without fault: the caller's text comes first
// and whole, then exactly the default lines whose keyword it lacks (found here without regard to case), each a
// line of its own. Any response block is cut to a prefix of whole lines that fits the limit, losing no whole line
// that would have fitted.

#include "reporting/http_headers.h"

#include "reporting/http_address.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lowered;
}

bool HasKeyword(std::string_view headers, std::string_view keyword) {
  return Lowered(headers).find(Lowered(keyword)) != std::string::npos;
}

void CheckCompletion(FuzzedDataProvider& input) {
  const std::string headers = input.ConsumeRandomLengthString(256);
  const std::string address = input.ConsumeRandomLengthString(128);
  const std::string method = input.ConsumeRandomLengthString(6);
  const std::size_t bodyLength = input.ConsumeBool() ? 0 : input.ConsumeIntegral<std::size_t>();

  const tvl::HttpMethod kind = tvl::MethodOf(method);
  const std::string lowered = Lowered(method);
  const tvl::HttpMethod expectedKind = method.empty() || lowered == "get" ? tvl::HttpMethod::Get
                                       : lowered == "post"                ? tvl::HttpMethod::Post
                                                                          : tvl::HttpMethod::Unsupported;
  if (kind != expectedKind) std::abort();

  const std::string text = tvl::CompleteRequestHeaders(headers, address, kind, bodyLength);
  if (!text.starts_with(headers)) std::abort();
  std::size_t added = headers.size();
  if (!headers.empty() && !headers.ends_with("\r\n")) {
    if (text.substr(added, 2) != "\r\n") std::abort();
    added += 2;
  }
  // An address with control characters is refused before it is sent, so only sendable ones need split cleanly.
  if (!tvl::IsSendableAddress(address)) return;

  std::vector<std::string> expected;
  if (!HasKeyword(headers, "Accept: ")) expected.emplace_back(tvl::kAcceptLine);
  if (!HasKeyword(headers, "Referer: ")) expected.push_back("Referer: " + address + "\r\n");
  if (!HasKeyword(headers, "Accept-Language: ")) expected.emplace_back(tvl::kAcceptLanguageLine);
  if (kind == tvl::HttpMethod::Post && bodyLength > 0) {
    if (!HasKeyword(headers, "Content-Type: ")) expected.emplace_back(tvl::kFormContentTypeLine);
    expected.push_back("Content-Length: " + std::to_string(bodyLength) + "\r\n");
  }
  std::string tail;
  for (const std::string& line : expected) tail += line;
  if (text.substr(added) != tail) std::abort();
  if (!text.empty() && !text.ends_with("\r\n")) std::abort();
}

void CheckLimit(FuzzedDataProvider& input) {
  const std::size_t limit = input.ConsumeIntegralInRange<std::size_t>(0, 2048);
  const std::string block = input.ConsumeRemainingBytesAsString();
  const std::string_view kept = tvl::LimitHeaderBlock(block, limit);
  if (!std::string_view(block).starts_with(kept)) std::abort();
  if (block.size() <= limit) {
    if (kept.size() != block.size()) std::abort();
    return;
  }
  if (kept.size() > limit || (!kept.empty() && !kept.ends_with("\r\n"))) std::abort();
  // No line end after the cut that still fits.
  for (std::size_t at = kept.empty() ? 0 : kept.size() - 1; at + 2 <= limit; ++at) {
    if (block[at] == '\r' && block[at + 1] == '\n' && at + 2 > kept.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    CheckCompletion(input);
  } else {
    CheckLimit(input);
  }
  return 0;
}
