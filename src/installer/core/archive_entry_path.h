#pragma once
// Where an archive entry may land inside the folder it is unpacked into.

#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// The path of an entry relative to the target folder, components joined by '\' ("Skin\ResPack" for
// "Skin/ResPack/"), from the entry's name in UTF-16 with '/' or '\' as separators. Empty components and "."
// are dropped. Nothing when the name would reach outside the folder or name something else than a plain file:
// empty, starting with a separator, holding a colon (a drive or a stream), a component ending in a dot or a blank
// (Windows trims those, so ". ." becomes ".." and "a." becomes "a"), one of the characters <>"|?* or a control
// character, or a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with the superscript digits 1-3, with or
// without an extension).
std::optional<std::u16string> SafeEntryPath(std::u16string_view name);

}  // namespace tvl
