#pragma once
// Where an archive entry may land inside the folder it is unpacked into.

#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// The path of an entry relative to the target folder, components joined by '\' ("Skin\ResPack" for
// "Skin/ResPack/"), from the entry's name in UTF-16 with '/' or '\' as separators. Empty components and "."
// are dropped. Nothing when the name would reach outside the folder: empty, starting with a separator, holding
// a colon (a drive or a stream), or with a component made only of dots and blanks, which Windows trims to ".."
// or to nothing.
std::optional<std::u16string> SafeEntryPath(std::u16string_view name);

}  // namespace tvl
