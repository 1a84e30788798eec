#include "reporting/http_address.h"

#include "reporting/ascii_case.h"

namespace tvl {
namespace {

constexpr std::string_view kPrefix = "http://";

// Where the host begins: after the scheme prefix when the address starts with one. Only a
// prefix at the start counts, so an address whose query carries another address keeps its host.
std::size_t HostStart(std::string_view address) { return StartsWithNoCase(address, kPrefix) ? kPrefix.size() : 0; }

std::string_view HostWithPort(std::string_view address) {
  const std::size_t start = HostStart(address);
  const std::size_t slash = address.find('/', start);
  return address.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
}

}  // namespace

std::string HostOf(std::string_view address, KeepPort keepPort) {
  std::string_view host = HostWithPort(address);
  if (keepPort == KeepPort::No) host = host.substr(0, host.find(':'));
  return LowerAscii(host);
}

int PortOf(std::string_view address) {
  const std::string_view host = HostWithPort(address);
  const std::size_t colon = host.find(':');
  if (colon == std::string_view::npos) return 80;
  const std::string_view digits = host.substr(colon + 1);
  if (digits.empty() || digits.size() > 5) return 0;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

std::string PathOf(std::string_view address) {
  const std::size_t slash = address.find('/', HostStart(address));
  if (slash == std::string_view::npos) return "/";
  return std::string(address.substr(slash));
}

bool IsSendableAddress(std::string_view address) {
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace tvl
