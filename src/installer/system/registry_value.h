#pragma once
// Text and number values under HKEY_LOCAL_MACHINE, always in the 32-bit registry view: the i686 program and its x64 twin
// must write and read the same keys, or the uninstaller of one misses what the installer of the other wrote.

#include <cstdint>
#include <optional>
#include <string>

namespace tvl {

// Opens (creating if needed) key and writes value as REG_SZ; false on any failure. Texts are code-page-936.
bool WriteMachineText(const std::string& key, const std::string& name, const std::string& data);

// The same as REG_DWORD.
bool WriteMachineNumber(const std::string& key, const std::string& name, std::uint32_t data);

// The REG_SZ value name of key, code-page-936; nothing when the key or value is missing or not a text.
std::optional<std::string> ReadMachineText(const std::string& key, const std::string& name);

}  // namespace tvl
