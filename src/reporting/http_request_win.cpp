#include "reporting/http_request.h"

#include "base/codepage.h"
#include "base/kernel_handles.h"
#include "base/system_library.h"
#include "base/system_library.h"
#include "base/tick_count.h"
#include "base/wide_text.h"

#include "reporting/ascii_case.h"
#include "reporting/http_address.h"
#include "reporting/http_headers.h"
#include "reporting/set_cookie_lines.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include <windows.h>
#include <wininet.h>

namespace tvl {
namespace {

// WinINet is not one of the DLLs Windows always takes from its system folder, so it is not imported: its
// functions are bound from the system's copy (base/system_library.h) before the first request needs them.
struct WinInet {
  decltype(&::HttpOpenRequestW) HttpOpenRequestW = nullptr;
  decltype(&::HttpQueryInfoW) HttpQueryInfoW = nullptr;
  decltype(&::HttpSendRequestW) HttpSendRequestW = nullptr;
  decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;
  decltype(&::InternetConnectW) InternetConnectW = nullptr;
  decltype(&::InternetOpenW) InternetOpenW = nullptr;
  decltype(&::InternetQueryDataAvailable) InternetQueryDataAvailable = nullptr;
  decltype(&::InternetReadFile) InternetReadFile = nullptr;
  decltype(&::InternetSetCookieW) InternetSetCookieW = nullptr;
  decltype(&::InternetSetOptionW) InternetSetOptionW = nullptr;
};

WinInet winInet;

template <typename Pointer>
bool Bind(HMODULE library, const char* name, Pointer& pointer) {
  pointer = reinterpret_cast<Pointer>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
  return pointer != nullptr;
}

// Once per process, all or nothing; false leaves every request failing before its first WinINet call.
bool BindWinInet() {
  static std::once_flag once;
  static bool bound = false;
  std::call_once(once, [] {
    HMODULE library = LoadSystemLibrary("wininet.dll");
    WinInet table;
    bound = library != nullptr &&
         Bind(library, "HttpOpenRequestW", table.HttpOpenRequestW) &&
         Bind(library, "HttpQueryInfoW", table.HttpQueryInfoW) &&
         Bind(library, "HttpSendRequestW", table.HttpSendRequestW) &&
         Bind(library, "InternetCloseHandle", table.InternetCloseHandle) &&
         Bind(library, "InternetConnectW", table.InternetConnectW) &&
         Bind(library, "InternetOpenW", table.InternetOpenW) &&
         Bind(library, "InternetQueryDataAvailable", table.InternetQueryDataAvailable) &&
         Bind(library, "InternetReadFile", table.InternetReadFile) &&
         Bind(library, "InternetSetCookieW", table.InternetSetCookieW) &&
         Bind(library, "InternetSetOptionW", table.InternetSetOptionW);
    if (bound) winInet = table;
  });
  return bound;
}

// A UTF-16 copy of a code-page-936 text that OS calls can read as a wide string.
class WideText {
 public:
  explicit WideText(std::string_view cp936) : text_(Utf16FromCp936(cp936)) {}
  const wchar_t* get() const { return Wide(text_); }
  DWORD length() const { return static_cast<DWORD>(text_.size()); }

 private:
  std::u16string text_;
};

// Nothing a server sends in its header block should be larger; beyond this we take none of it.
constexpr DWORD kMaxHeaderBlockBytes = 64 * 1024;
constexpr DWORD kReadChunkBytes = 2048;

struct Exchange {
  Bytes body;
  std::string headerBlock;
};

// Threads of requests that were given up on while still inside the library. While there is one, no new
// request is made: the handles it still holds are closed, and a new request could be given the same values.
std::atomic<int> abandonedRequests{0};

// One request as the thread that performs it and the caller that waits for it share it. The handles are
// closed once, by whichever is first: the thread when it is done with them, or the caller when the request
// overstays its bound, since closing them is how a blocked call of the library is made to return.
class RequestInFlight {
 public:
  RequestInFlight(std::string_view address, std::string_view method, std::string_view proxy,
                  std::string_view headers, std::string_view body, const HttpLimits& limits)
      : address(address), method(method), proxy(proxy), headers(headers), body(body), limits(limits),
        start(TickNow()) {
    ::InitializeCriticalSection(&lock_);
  }
  ~RequestInFlight() {
    closeHandles();
    ::DeleteCriticalSection(&lock_);
  }
  RequestInFlight(const RequestInFlight&) = delete;
  RequestInFlight& operator=(const RequestInFlight&) = delete;

  // What is left of the request's total bound; 0 once it has run out.
  std::uint32_t remainingMs() const { return TicksLeft(start, limits.totalMs, TickNow()); }

  // Takes ownership of handle. False when there is none, or when the request was cut short already (the
  // handle is then closed at once).
  bool keep(HINTERNET handle) {
    if (!handle) return false;
    EnteredSection locked(lock_);
    if (cancelled_ || handleCount_ == handles_.size()) {
      winInet.InternetCloseHandle(handle);
      return false;
    }
    handles_[handleCount_++] = handle;
    return true;
  }

  // Closes the handles, newest first, if nobody has.
  void closeHandles() {
    EnteredSection locked(lock_);
    while (handleCount_ > 0) winInet.InternetCloseHandle(handles_[--handleCount_]);
  }

  void cancel() {
    EnteredSection locked(lock_);
    cancelled_ = true;
    while (handleCount_ > 0) winInet.InternetCloseHandle(handles_[--handleCount_]);
  }

  // Called by the thread as its last step, and by the caller that stops waiting for it. Whichever comes
  // second sees the other's mark; an abandoned thread is counted until it ends.
  void markThreadEnded() {
    EnteredSection locked(lock_);
    threadEnded_ = true;
    if (abandoned_) --abandonedRequests;
  }
  void abandon() {
    EnteredSection locked(lock_);
    if (threadEnded_) return;
    abandoned_ = true;
    ++abandonedRequests;
  }

  // Copies, for the thread may outlive the caller's texts.
  const std::string address, method, proxy, headers, body;
  const HttpLimits limits;
  const std::uint32_t start;
  // Written by the thread before it ends; read by the caller only once it has seen the thread end.
  std::optional<Exchange> exchange;

 private:
  CRITICAL_SECTION lock_;
  bool cancelled_ = false;
  bool threadEnded_ = false;
  bool abandoned_ = false;
  std::array<HINTERNET, 3> handles_{};  // internet, connection, request
  std::size_t handleCount_ = 0;
};

// The library's own time-outs, each no longer than what is left of the whole request, so that on a system
// where closing the handles does not end a blocked call, a silent server still cannot hold it much longer.
void SetTimeouts(HINTERNET handle, const RequestInFlight& flight) {
  DWORD timeout = std::max<DWORD>(1, std::min(flight.limits.timeoutMs, flight.remainingMs()));
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    winInet.InternetSetOptionW(handle, option, &timeout, sizeof(timeout));
  }
}

HINTERNET OpenInternet(const RequestInFlight& flight) {
  if (!BindWinInet()) return nullptr;
  const std::string_view proxy = flight.proxy;
  const bool direct = std::all_of(proxy.begin(), proxy.end(), [](char c) { return c == ' '; });
  const WideText agent(kUserAgent);
  HINTERNET internet = nullptr;
  if (direct) {
    internet = winInet.InternetOpenW(agent.get(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  } else {
    const WideText proxyList("http=" + std::string(proxy));
    internet = winInet.InternetOpenW(agent.get(), INTERNET_OPEN_TYPE_PROXY, proxyList.get(), L"", 0);
  }
  if (internet) SetTimeouts(internet, flight);
  return internet;
}

Bytes ReadBody(HINTERNET request, const RequestInFlight& flight) {
  Bytes body;
  std::array<std::uint8_t, kReadChunkBytes> buffer;
  while (body.size() < flight.limits.maxBodyBytes && flight.remainingMs() > 0) {
    // A read waits until it has filled what it asked for, so asking only for what has arrived keeps a
    // trickling server from holding us past the bound; each wait for more is bounded by what is left.
    SetTimeouts(request, flight);
    DWORD available = 0;
    if (!winInet.InternetQueryDataAvailable(request, &available, 0, 0) || available == 0) break;
    const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
    DWORD read = 0;
    if (!winInet.InternetReadFile(request, buffer.data(), wanted, &read) || read == 0) break;
    const std::size_t kept = std::min<std::size_t>(read, flight.limits.maxBodyBytes - body.size());
    body.insert(body.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept));
  }
  return body;
}

// The whole raw header block, so that no cookie is lost to a long block; empty when there is none.
std::string RawHeaderBlock(HINTERNET request) {
  DWORD size = 0;
  winInet.HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0 || size > kMaxHeaderBlockBytes) return {};
  std::u16string block(size / sizeof(char16_t) + 1, u'\0');
  DWORD bytes = static_cast<DWORD>(block.size() * sizeof(char16_t));
  if (!winInet.HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, block.data(), &bytes, nullptr)) return {};
  block.resize(std::min<std::size_t>(bytes / sizeof(char16_t), block.size()));
  return Cp936FromUtf16(block);
}

// The verb as it goes on the wire (HTTP methods are case-sensitive, so in upper case); empty for a method
// we do not send.
std::string VerbOf(std::string_view method) {
  switch (MethodOf(method)) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Unsupported: break;
  }
  return {};
}

// Everything that needs the handles, on the request's own thread; nothing when the library refuses to open
// the request or it was cut short before.
std::optional<Exchange> Perform(RequestInFlight& flight) {
  const std::string_view address = flight.address;
  const HINTERNET internet = OpenInternet(flight);
  if (!flight.keep(internet)) return std::nullopt;
  const HINTERNET connection = winInet.InternetConnectW(internet, WideText(HostOf(address, KeepPort::No)).get(),
                                                  static_cast<INTERNET_PORT>(PortOf(address)), L"", L"",
                                                  INTERNET_SERVICE_HTTP, 0, 0);
  if (!flight.keep(connection)) return std::nullopt;

  // A redirect is answered, not followed: both services are fixed addresses of the build, and following
  // one would send the report to a host nobody chose.
  const HINTERNET request = winInet.HttpOpenRequestW(connection, WideText(VerbOf(flight.method)).get(),
                                               WideText(PathOf(address)).get(), WideText(kHttpVersion).get(),
                                               nullptr, nullptr, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT,
                                               0);
  if (!flight.keep(request)) return std::nullopt;
  SetTimeouts(request, flight);

  const HttpMethod kind = MethodOf(flight.method);
  const bool withBody = kind == HttpMethod::Post && !flight.body.empty();
  const WideText headerText(CompleteRequestHeaders(flight.headers, address, kind, flight.body.size()));
  // A failed send is not reported on its own: the read that follows ends at once with nothing.
  winInet.HttpSendRequestW(request, headerText.get(), headerText.length(),
                     withBody ? const_cast<char*>(flight.body.data()) : nullptr,
                     withBody ? static_cast<DWORD>(flight.body.size()) : 0);

  Exchange exchange;
  exchange.body = ReadBody(request, flight);
  exchange.headerBlock = RawHeaderBlock(request);
  flight.closeHandles();
  return exchange;
}

// The request's thread. It holds its own reference, so a caller that stopped waiting leaves it nothing freed.
DWORD WINAPI PerformThread(void* parameter) {
  const std::shared_ptr<RequestInFlight> flight =
      std::move(*std::unique_ptr<std::shared_ptr<RequestInFlight>>(static_cast<std::shared_ptr<RequestInFlight>*>(parameter)));
  try {
    flight->exchange = Perform(*flight);
  } catch (...) {
    // Out of memory mid-request: the answer is lost, which the caller sees as a server that gave none.
    flight->exchange.reset();
  }
  flight->closeHandles();
  flight->markThreadEnded();
  return 0;
}

// Runs the request on a thread of its own and waits for it no longer than the request's bound: a blocked
// call of the library cannot be timed out from inside, but it returns once another thread closes its handles.
// Nothing when no thread could be had or the library refused to open the request; an empty body when the
// request had to be given up on.
std::optional<Exchange> PerformWithinBound(const std::shared_ptr<RequestInFlight>& flight) {
  auto parameter = std::make_unique<std::shared_ptr<RequestInFlight>>(flight);
  UniqueKernelHandle thread(::CreateThread(nullptr, 0, PerformThread, parameter.get(), 0, nullptr));
  if (!thread) return std::nullopt;
  parameter.release();
  if (::WaitForSingleObject(thread.get(), flight->remainingMs()) == WAIT_OBJECT_0) return std::move(flight->exchange);
  flight->cancel();
  if (::WaitForSingleObject(thread.get(), kHttpCancelWaitMs) != WAIT_OBJECT_0) {
    flight->abandon();
    return Exchange{};
  }
  // Cut short: what was read by then, or nothing.
  return flight->exchange ? std::move(flight->exchange) : Exchange{};
}

}  // namespace

Bytes HttpRequest(std::string_view address, std::string_view method, std::string_view proxy,
                  std::string_view headers, std::string_view body, std::string* responseHeaders,
                  const HttpLimits& limits) {
  if (PortOf(address) == 0 || !IsSendableAddress(address) || MethodOf(method) == HttpMethod::Unsupported) {
    return HttpFailureResult();
  }
  if (abandonedRequests.load() > 0) return HttpFailureResult();
  std::shared_ptr<RequestInFlight> flight;
  try {
    flight = std::make_shared<RequestInFlight>(address, method, proxy, headers, body, limits);
  } catch (...) {
    return HttpFailureResult();
  }
  std::optional<Exchange> exchange = PerformWithinBound(flight);
  if (!exchange) return HttpFailureResult();
  if (responseHeaders) *responseHeaders = std::string(LimitHeaderBlock(exchange->headerBlock));
  StoreSetCookies(HostOf(address, KeepPort::No), exchange->headerBlock);
  return std::move(exchange->body);
}

void StoreSetCookies(std::string_view host, std::string_view headerBlock) {
  if (FindNoCase(headerBlock, "Set-Cookie: ") == std::string_view::npos || !BindWinInet()) return;
  const WideText url("http://" + std::string(host));
  for (const CookieLine& cookie : SetCookieLines(headerBlock)) {
    winInet.InternetSetCookieW(url.get(), WideText(cookie.name).get(), WideText(cookie.data).get());
  }
}

}  // namespace tvl
