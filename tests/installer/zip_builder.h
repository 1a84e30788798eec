#pragma once
// Small ZIP archives made for a test, written by the same library family the installer reads them with.

#include "base/bytes.h"

#include <string>
#include <vector>

namespace tvl::testing {

struct ZipEntry {
  std::string name;      // raw entry name; a trailing '/' makes a folder entry
  std::string contents;  // ignored for folders
};

// The archive's bytes, entries Deflate-compressed in the given order. Names are taken as they are, unsafe
// ones included. Empty when the archive could not be made.
Bytes MakeZip(const std::vector<ZipEntry>& entries);

// The entries of the payload that the job checks for, with small stand-in contents.
std::vector<ZipEntry> SmallPayload();

}  // namespace tvl::testing
