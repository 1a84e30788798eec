// Any address splits without fault into host, port and path that give the address back: the optional
// "http://", then the host as written (letters in any case), then the path. The host without its port is the
// part before the first ':'; the port is the number written there when it is one from 1 to 65535 (80 when
// none is written), and 0 otherwise.

#include "reporting/http_address.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Equal but for the case of ASCII letters (the host is lowered; trail bytes may or may not be).
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

bool HasUpperAsciiOutsideDoubleBytes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      return true;
    }
  }
  return false;
}

int ExpectedPort(std::string_view hostWithPort) {
  const std::size_t colon = hostWithPort.find(':');
  if (colon == std::string_view::npos) return 80;
  const std::string_view digits = hostWithPort.substr(colon + 1);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || digits.front() == '+') {
    return 0;
  }
  return value >= 1 && value <= 65535 ? value : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  const std::string host = tvl::HostOf(address, tvl::KeepPort::No);
  const std::string hostWithPort = tvl::HostOf(address, tvl::KeepPort::Yes);
  const std::string path = tvl::PathOf(address);
  const int port = tvl::PortOf(address);

  const std::size_t prefix = SameLetters(address.substr(0, 7), "http://") ? 7 : 0;
  const std::string_view rest = address.substr(prefix);
  if (hostWithPort.find('/') != std::string::npos || hostWithPort.size() > rest.size()) std::abort();
  if (!SameLetters(rest.substr(0, hostWithPort.size()), hostWithPort)) std::abort();
  if (HasUpperAsciiOutsideDoubleBytes(hostWithPort)) std::abort();
  const std::string_view afterHost = rest.substr(hostWithPort.size());
  if (afterHost.empty() ? path != "/" : (afterHost != path || path.front() != '/')) std::abort();

  if (hostWithPort.substr(0, host.size()) != host || host.find(':') != std::string::npos) std::abort();
  if (host.size() < hostWithPort.size() && hostWithPort[host.size()] != ':') std::abort();

  // Every port the address names in canonical form is taken; a port given any other way (leading zeros) may be
  // refused, but when taken it is the number written.
  const int expected = ExpectedPort(hostWithPort);
  if (port < 0 || port > 65535) std::abort();
  if (port != 0 && port != expected) std::abort();
  const std::string canonical = host + ":" + std::to_string(expected);
  if (port == 0 && expected != 0 && (hostWithPort == canonical || hostWithPort == host)) std::abort();

  // A sendable address keeps the request line and the Referer line whole.
  if (tvl::IsSendableAddress(address)) {
    for (char c : path + hostWithPort) {
      if (c == '\r' || c == '\n' || c == '\0') std::abort();
    }
  }
  return 0;
}
