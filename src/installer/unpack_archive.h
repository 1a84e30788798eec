#pragma once

#include <string_view>

namespace tvl {

// Unpacks every entry of the ZIP file at archivePath into targetFolder (both code-page-936 paths), creating the
// folder and its missing parents first. Existing files are replaced, read-only ones included. False when an
// argument is empty, the archive is missing or unreadable, an entry name would reach outside the folder (then
// nothing at all is written), or an entry cannot be written (entries already written stay).
bool UnpackArchive(std::string_view archivePath, std::string_view targetFolder);

}  // namespace tvl
