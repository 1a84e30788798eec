#pragma once
// What the OS-name worker (started by StartOsNameWorker) publishes for the report thread.

#include <cstdint>
#include <optional>
#include <string>

namespace tvl {

// The localised OS name (code-page-936, possibly empty) once osNameReady is set; nothing before.
std::optional<std::string> PublishedOsName();

// Returns as soon as the name is published, or after milliseconds at most: a report waiting for the name loses
// no time once it is there.
void WaitForOsName(std::uint32_t milliseconds);

}  // namespace tvl
