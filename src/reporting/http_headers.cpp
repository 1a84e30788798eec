/*
 * Builds outgoing request header text and trims incoming header blocks. Defaults are added only
 * for keywords that occur nowhere in the caller's headers, with case ignored.
 */
#include "reporting/http_headers.h"

#include "reporting/ascii_case.h"

namespace tvl {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool Has(std::string_view headers, std::string_view keyword) {
  return FindNoCase(headers, keyword) != std::string_view::npos;
}

}  // namespace

HttpMethod MethodOf(std::string_view method) {
  // The size checks turn the prefix test into an exact match, so "GETS" or "POS" is Unsupported.
  if (method.empty() || (method.size() == 3 && StartsWithNoCase(method, "GET"))) return HttpMethod::Get;
  if (method.size() == 4 && StartsWithNoCase(method, "POST")) return HttpMethod::Post;
  return HttpMethod::Unsupported;
}

std::string CompleteRequestHeaders(std::string_view headers, std::string_view address, HttpMethod method,
                                   std::size_t bodyLength) {
  std::string text(headers);
  // A last caller line without its CR LF would swallow the first line we add.
  if (!text.empty() && !text.ends_with(kLineEnd)) text += kLineEnd;
  // The search covers the caller's whole block, so a keyword found anywhere, even inside another
  // header's value, suppresses its default.
  if (!Has(headers, "Accept: ")) text += kAcceptLine;
  if (!Has(headers, "Referer: ")) {
    text += "Referer: ";
    text += address;
    text += kLineEnd;
  }
  if (!Has(headers, "Accept-Language: ")) text += kAcceptLanguageLine;
  if (method == HttpMethod::Post && bodyLength > 0) {
    if (!Has(headers, "Content-Type: ")) text += kFormContentTypeLine;
    text += "Content-Length: ";
    text += std::to_string(bodyLength);
    text += kLineEnd;
  }
  return text;
}

std::string_view LimitHeaderBlock(std::string_view block, std::size_t limit) {
  if (block.size() <= limit) return block;
  // Cuts after the last CR LF inside the limit. For example, limit 10 on "A: 1\r\nB: 22\r\n" keeps
  // "A: 1\r\n". Without a CR LF there, the result is empty rather than half a line.
  const std::size_t lineEnd = block.substr(0, limit).rfind(kLineEnd);
  if (lineEnd == std::string_view::npos) return {};
  return block.substr(0, lineEnd + kLineEnd.size());
}

}  // namespace tvl
