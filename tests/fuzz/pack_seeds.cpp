// Writes the seed inputs of the pack fuzzers: a few well-formed packs and containers made by the real writer,
// so fuzzing starts from the structure instead of having to discover it.
// Usage: pack_seeds <pack seed folder> <packed data seed folder> (both are made when missing)

#include "pack/packed_data.h"
#include "pack/resource_pack.h"

#include "base/files.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool Write(const std::string& folder, const char* name, tvl::ByteView bytes) {
  if (tvl::WriteWholeFile(folder + "/" + name, bytes)) return true;
  std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <pack seed folder> <packed data seed folder>\n", argv[0]);
    return 2;
  }
  std::string packs = argv[1];
  std::string containers = argv[2];
  std::error_code error;
  std::filesystem::create_directories(packs, error);
  std::filesystem::create_directories(containers, error);
  bool ok = true;

  tvl::ResourcePack pack;
  ok &= Write(packs, "empty.cdb", pack.SaveBytes().value());
  pack.Add("a", tvl::AsBytes("abc"), ".png");
  pack.Add("", {}, "");
  pack.Add("b", tvl::AsBytes("\x89PNG\r\n\x1a\n"), ".gif");
  tvl::Bytes two = pack.SaveBytes().value();
  ok &= Write(packs, "entries.cdb", two);
  ok &= Write(packs, "protected.cdb", pack.SaveBytes("pw").value());
  tvl::ResourcePack loaded;
  loaded.Load(two);
  ok &= Write(packs, "loaded.cdb", loaded.SaveBytes().value());

  ok &= Write(containers, "empty.bin", tvl::PackData({}));
  ok &= Write(containers, "success.bin", tvl::PackData(tvl::AsBytes("Success")));
  tvl::Bytes repeated(5000, 'x');
  tvl::Bytes trailing = tvl::PackData(repeated);
  tvl::Append(trailing, tvl::AsBytes("trailing bytes"));
  ok &= Write(containers, "trailing.bin", trailing);
  return ok ? 0 : 1;
}
