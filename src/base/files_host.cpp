#include "base/files.h"

#include <cstdio>
#include <memory>
#include <string>

namespace tvl {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueStdFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool WriteWholeFile(std::string_view path, ByteView bytes) {
  UniqueStdFile file(std::fopen(std::string(path).c_str(), "wb"));
  if (!file) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  return std::fclose(file.release()) == 0;
}

std::optional<Bytes> ReadWholeFile(std::string_view path, std::uint64_t maxBytes) {
  UniqueStdFile file(std::fopen(std::string(path).c_str(), "rb"));
  if (!file) return std::nullopt;
  Bytes bytes;
  std::uint8_t buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    if (got > maxBytes - bytes.size()) return std::nullopt;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

}  // namespace tvl
