#include "reporting/http_request.h"

#include "base/codepage.h"
#include "base/tick_count.h"
#include "base/unique_handle.h"

#include "reporting/ascii_case.h"
#include "reporting/http_address.h"
#include "reporting/http_headers.h"
#include "reporting/set_cookie_lines.h"

#include <algorithm>
#include <array>
#include <optional>

#include <windows.h>
#include <wininet.h>

namespace tvl {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

struct InternetHandleTraits {
  using Handle = HINTERNET;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::InternetCloseHandle(handle); }
};

// Internet, connection and request handles alike; declared in that order, so they close in reverse.
using UniqueInternetHandle = UniqueHandle<InternetHandleTraits>;

// A UTF-16 copy of a code-page-936 text that OS calls can read as a wide string.
class WideText {
 public:
  explicit WideText(std::string_view cp936) : text_(Utf16FromCp936(cp936)) {}
  const wchar_t* get() const { return reinterpret_cast<const wchar_t*>(text_.c_str()); }
  DWORD length() const { return static_cast<DWORD>(text_.size()); }

 private:
  std::u16string text_;
};

// Nothing a server sends in its header block should be larger; beyond this we take none of it.
constexpr DWORD kMaxHeaderBlockBytes = 64 * 1024;
constexpr DWORD kReadChunkBytes = 2048;

void SetTimeouts(HINTERNET handle, const HttpLimits& limits) {
  DWORD timeout = limits.timeoutMs;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    ::InternetSetOptionW(handle, option, &timeout, sizeof(timeout));
  }
}

UniqueInternetHandle OpenInternet(std::string_view proxy, const HttpLimits& limits) {
  const bool direct = std::all_of(proxy.begin(), proxy.end(), [](char c) { return c == ' '; });
  const WideText agent(kUserAgent);
  UniqueInternetHandle internet;
  if (direct) {
    internet.reset(::InternetOpenW(agent.get(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  } else {
    const WideText proxyList("http=" + std::string(proxy));
    internet.reset(::InternetOpenW(agent.get(), INTERNET_OPEN_TYPE_PROXY, proxyList.get(), L"", 0));
  }
  if (internet) SetTimeouts(internet.get(), limits);
  return internet;
}

Bytes ReadBody(HINTERNET request, const HttpLimits& limits) {
  Bytes body;
  std::array<std::uint8_t, kReadChunkBytes> buffer;
  const std::uint32_t start = TickNow();
  while (body.size() < limits.maxBodyBytes) {
    // A read waits until it has filled what it asked for, so asking only for what has arrived keeps
    // a trickling server from holding us past the deadline; the wait for more is bounded by the timeout.
    DWORD available = 0;
    if (!::InternetQueryDataAvailable(request, &available, 0, 0) || available == 0) break;
    const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
    DWORD read = 0;
    if (!::InternetReadFile(request, buffer.data(), wanted, &read) || read == 0) break;
    const std::size_t kept = std::min<std::size_t>(read, limits.maxBodyBytes - body.size());
    body.insert(body.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept));
    if (TicksSince(start) >= limits.readDeadlineMs) break;
  }
  return body;
}

// The whole raw header block, so that no cookie is lost to a long block; empty when there is none.
std::string RawHeaderBlock(HINTERNET request) {
  DWORD size = 0;
  ::HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0 || size > kMaxHeaderBlockBytes) return {};
  std::u16string block(size / sizeof(char16_t) + 1, u'\0');
  DWORD bytes = static_cast<DWORD>(block.size() * sizeof(char16_t));
  if (!::HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, block.data(), &bytes, nullptr)) return {};
  block.resize(std::min<std::size_t>(bytes / sizeof(char16_t), block.size()));
  return Cp936FromUtf16(block);
}

struct Exchange {
  Bytes body;
  std::string headerBlock;
};

// Everything that needs the handles; they are all closed when it returns.
std::optional<Exchange> Perform(std::string_view address, std::string_view method, std::string_view proxy,
                                std::string_view headers, std::string_view body, const HttpLimits& limits) {
  const std::string object = PathOf(address);
  const std::string host = HostOf(address, KeepPort::No);
  const int port = PortOf(address);
  if (port == 0 || !IsSendableAddress(address)) return std::nullopt;

  UniqueInternetHandle internet = OpenInternet(proxy, limits);
  if (!internet) return std::nullopt;
  UniqueInternetHandle connection(::InternetConnectW(internet.get(), WideText(host).get(),
                                                     static_cast<INTERNET_PORT>(port), L"", L"",
                                                     INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return std::nullopt;

  const HttpMethod kind = MethodOf(method);
  // HTTP methods are case-sensitive on the wire, so the verb goes out in upper case.
  const std::string verb = kind == HttpMethod::Get ? "GET" : kind == HttpMethod::Post ? "POST" : std::string(method);
  UniqueInternetHandle request(::HttpOpenRequestW(connection.get(), WideText(verb).get(), WideText(object).get(),
                                                  WideText(kHttpVersion).get(), nullptr, nullptr,
                                                  INTERNET_FLAG_RELOAD, 0));
  if (!request || kind == HttpMethod::Unsupported) return std::nullopt;
  SetTimeouts(request.get(), limits);

  const bool withBody = kind == HttpMethod::Post && !body.empty();
  const WideText headerText(CompleteRequestHeaders(headers, address, kind, body.size()));
  // A failed send is not reported on its own: the read that follows ends at once with nothing.
  ::HttpSendRequestW(request.get(), headerText.get(), headerText.length(),
                     withBody ? const_cast<char*>(body.data()) : nullptr,
                     withBody ? static_cast<DWORD>(body.size()) : 0);

  Exchange exchange;
  exchange.body = ReadBody(request.get(), limits);
  exchange.headerBlock = RawHeaderBlock(request.get());
  return exchange;
}

}  // namespace

Bytes HttpRequest(std::string_view address, std::string_view method, std::string_view proxy,
                  std::string_view headers, std::string_view body, std::string* responseHeaders,
                  const HttpLimits& limits) {
  std::optional<Exchange> exchange = Perform(address, method, proxy, headers, body, limits);
  if (!exchange) return HttpFailureResult();
  if (responseHeaders) *responseHeaders = std::string(LimitHeaderBlock(exchange->headerBlock));
  StoreSetCookies(HostOf(address, KeepPort::No), exchange->headerBlock);
  return std::move(exchange->body);
}

void StoreSetCookies(std::string_view host, std::string_view headerBlock) {
  if (FindNoCase(headerBlock, "Set-Cookie: ") == std::string_view::npos) return;
  const WideText url("http://" + std::string(host));
  for (const CookieLine& cookie : SetCookieLines(headerBlock)) {
    ::InternetSetCookieW(url.get(), WideText(cookie.name).get(), WideText(cookie.data).get());
  }
}

}  // namespace tvl
