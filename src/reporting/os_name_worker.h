#pragma once
// What the OS-name worker (started by StartOsNameWorker) publishes for the report thread.

#include <optional>
#include <string>

namespace tvl {

// The localised OS name (code-page-936, possibly empty) once osNameReady is set; nothing before.
std::optional<std::string> PublishedOsName();

}  // namespace tvl
