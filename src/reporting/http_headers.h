#pragma once
// The request header text we send and the response header block we hand back.

#include <cstddef>
#include <string>
#include <string_view>

namespace tvl {

inline constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
inline constexpr std::string_view kHttpVersion = "HTTP/1.1";
inline constexpr std::string_view kAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
inline constexpr std::string_view kAcceptLanguageLine = "Accept-Language: zh-cn\r\n";
inline constexpr std::string_view kFormContentTypeLine = "Content-Type: application/x-www-form-urlencoded\r\n";

// The response header block handed to the caller is at most this many characters.
inline constexpr std::size_t kMaxResponseHeaderChars = 1024;

enum class HttpMethod { Get, Post, Unsupported };

// Empty or "GET" in any case is Get, "POST" in any case is Post; nothing else is sent.
HttpMethod MethodOf(std::string_view method);

// The caller's header lines plus the defaults it left out, in this order: Accept, a Referer
// naming the address, Accept-Language; for a POST with a body also the form Content-Type
// (unless given) and the Content-Length. Keywords are found without regard to case.
std::string CompleteRequestHeaders(std::string_view headers, std::string_view address, HttpMethod method,
                                   std::size_t bodyLength);

// The block cut after its last whole line that fits in limit characters.
std::string_view LimitHeaderBlock(std::string_view block, std::size_t limit = kMaxResponseHeaderChars);

}  // namespace tvl
