#pragma once
// One HTTP/1.1 request over the system's internet library, as both reports send them.

#include "base/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tvl {

// Bounds that keep a stalled or hostile server from holding the caller, and with it the end of the
// installer process, or from filling its memory. The answer we ever read is one short word, so a
// megabyte is generous.
struct HttpLimits {
  std::uint32_t timeoutMs = 30'000;  // connecting, sending, and each wait for more of the answer
  // The whole request, from the call to its return, however the server behaves: connecting, sending, a
  // header block or a body that trickles in. At this point the request is cut short and returns what
  // it has read.
  std::uint32_t totalMs = 120'000;
  std::size_t maxBodyBytes = std::size_t{1} << 20;
};

// How long a request that was cut short at its total bound may still take to return: the time its
// thread gets to leave the library once its handles are closed.
inline constexpr std::uint32_t kHttpCancelWaitMs = 500;

// The body a request answers with when it cannot be sent: 255 zero bytes, which read as an empty text.
inline Bytes HttpFailureResult() { return Bytes(255, 0); }

// Sends the request and returns the response body, at most limits.maxBodyBytes of it, within
// limits.totalMs (plus kHttpCancelWaitMs at most). address is "http://host[:port]/path?query" (prefix
// optional); method "GET" or "POST" in any case, empty for GET; proxy "host:port" or blank for a
// direct connection; headers are CR LF ended lines; body is sent with a POST only. responseHeaders,
// when given, receives the raw response header block (at most 1024 characters) once the request was
// sent. Cookies the response sets go into the process's cookie store. A redirect is not followed: its
// own body is the answer. When the request cannot be sent (another method, a bad address, the library
// refusing to open it, no thread to run it on) the result is HttpFailureResult() and responseHeaders
// is untouched; a server that cannot be reached gives an empty body.
Bytes HttpRequest(std::string_view address, std::string_view method, std::string_view proxy,
                  std::string_view headers, std::string_view body, std::string* responseHeaders = nullptr,
                  const HttpLimits& limits = {});

// Stores each cookie that a raw response header block sets, for "http://" + host.
void StoreSetCookies(std::string_view host, std::string_view headerBlock);

}  // namespace tvl
