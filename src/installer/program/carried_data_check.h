#pragma once
// The check of the data the installer carries (payload, skin pack, image pack, agreement) against the checksums
// the build recorded beside them. It reads the executable's file itself, not its mapped image: a medium that
// fails while being read then gives a read error, where the mapped image would give an in-page fault that
// nothing here could catch.

#include <optional>
#include <string>

namespace tvl {

// The check on the calling thread: empty when every carried resource is there and matches its checksum,
// otherwise what is wrong, naming the resource, for the log.
std::optional<std::string> CheckCarriedData();

// Starts the check on a thread of its own, once; a thread that cannot be made leaves the check to the waiter.
void StartCarriedDataCheck();

// The check's answer. Waits for the check StartCarriedDataCheck started, dispatching the calling thread's
// window messages meanwhile, or runs it here when none was started.
std::optional<std::string> CarriedDataDamage();

}  // namespace tvl
