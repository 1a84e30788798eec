#pragma once
// The parts of a request address: "http://" (optional), host, optional ":port", then path and query.

#include <string>
#include <string_view>

namespace tvl {

enum class KeepPort { No, Yes };

// The host in lower case, with ":port" when keepPort says so.
std::string HostOf(std::string_view address, KeepPort keepPort);

// The port after ":" in the host, 80 when there is none, and 0 when the text there is not
// a port number from 1 to 65535 (the request then refuses the address).
int PortOf(std::string_view address);

// The object to request: path and query from the "/" that ends the host, or "/".
std::string PathOf(std::string_view address);

// False for an address with control characters: it would split the Referer line we send.
bool IsSendableAddress(std::string_view address);

}  // namespace tvl
