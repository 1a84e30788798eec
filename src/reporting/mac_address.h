#pragma once
// The machine identity both reports carry.

#include <string>

namespace tvl {

// The MAC address, as WMI writes it, of the first IP-enabled adapter in WMI's order of
// Win32_NetworkAdapterConfiguration; empty when there is none or WMI cannot be asked. Initialises COM on the
// calling thread for the duration of the call.
std::string ReadMacAddress();

}  // namespace tvl
