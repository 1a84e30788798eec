// Command-line tool over ResourcePack: builds the CDB packs that the installer
// embeds from a folder of files and a manifest, and lists, extracts or creates packs.
//
//   packtool build MANIFEST.tsv OUT.cdb   entries in manifest order: file<TAB>name<TAB>type
//   packtool list PACK.cdb
//   packtool extract PACK.cdb DIR         writes the entries and DIR/manifest.tsv
//   packtool create OUT.cdb               an empty pack
//
// Manifest names are UTF-8; packs store them as code-page-936 bytes.

#include "base/codepage.h"
#include "base/files.h"
#include "base/utf8.h"
#include "pack/resource_pack.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tvl::Bytes;
using tvl::ResourcePack;

// One manifest line: file is resolved against the manifest's folder by Build, name already holds
// code-page-936 bytes, and type is kept exactly as written.
struct ManifestRow {
  std::string file;
  std::string name;  // code page 936
  std::string type;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "packtool: %s\n", message.c_str());
  return 1;
}

// Converts through UTF-16 and sets exact only when converting the result back gives the same
// UTF-16, so any name the code page cannot represent without loss is caught instead of being
// stored silently changed.
std::string ToCp936(const std::string& utf8, bool& exact) {
  std::u16string wide = tvl::Utf16FromUtf8(utf8);
  std::string narrow = tvl::Cp936FromUtf16(wide);
  exact = tvl::Utf16FromCp936(narrow) == wide;
  return narrow;
}

std::string ToUtf8(const std::string& cp936) { return tvl::Utf8FromUtf16(tvl::Utf16FromCp936(cp936)); }

// Appends rows in file order and stops at the first bad line, leaving error as "path:line: ...";
// rows read before that line stay in the vector.
bool ReadManifest(const std::filesystem::path& path, std::vector<ManifestRow>& rows, std::string& error) {
  auto bytes = tvl::ReadWholeFile(path.string());
  if (!bytes) {
    error = "cannot read " + path.string();
    return false;
  }
  std::string text = tvl::ToText(*bytes);
  std::size_t lineNumber = 0, start = 0;
  // A final line without a newline is still read; text ending in a newline leaves start at
  // text.size(), so no empty row is produced.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank and '#' lines are skipped but still counted, so reported line numbers match the file.
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab1 = line.find('\t');
    std::size_t tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
    // Exactly two tabs are required: "a\tb" and "a\tb\tc\td" both fail, while empty fields such as
    // "\t\t" pass.
    if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos) {
      error = path.string() + ":" + std::to_string(lineNumber) + ": expected file<TAB>name<TAB>type";
      return false;
    }
    bool exact = false;
    ManifestRow row{line.substr(0, tab1), ToCp936(line.substr(tab1 + 1, tab2 - tab1 - 1), exact),
                    line.substr(tab2 + 1)};
    if (!exact) {
      error = path.string() + ":" + std::to_string(lineNumber) + ": name has characters outside code page 936";
      return false;
    }
    rows.push_back(std::move(row));
  }
  return true;
}

// Reads every listed file before anything is written, so a missing file leaves OUT untouched;
// entries are added in manifest order.
int Build(const std::filesystem::path& manifest, const std::string& out) {
  std::vector<ManifestRow> rows;
  std::string error;
  if (!ReadManifest(manifest, rows, error)) return Fail(error);
  ResourcePack draft;
  for (const ManifestRow& row : rows) {
    std::filesystem::path file = manifest.parent_path() / row.file;
    auto data = tvl::ReadWholeFile(file.string());
    if (!data) return Fail("cannot read " + file.string());
    draft.Add(row.name, *data, row.type);
  }
  if (!draft.Save(out)) return Fail("cannot write " + out);
  // A pack saved by an object that loaded one carries the one-byte header marker,
  // the form the shipped packs have; round-trip once to get it and to prove the pack loads.
  auto written = tvl::ReadWholeFile(out);
  if (!written) return Fail("cannot read back " + out);
  ResourcePack loaded;
  std::string result = loaded.Load(*written);
  // Load reports its outcome as a message, so success is detected by comparing against the success
  // text in code page 936; any other message is shown converted to UTF-8.
  if (result != tvl::Cp936FromUtf16(u"载入成功")) return Fail("the written pack does not load: " + ToUtf8(result));
  // Comparing counts catches entries the saved pack did not carry through a reload.
  if (loaded.Count() != static_cast<int>(rows.size())) return Fail("the written pack lost entries");
  if (!loaded.Save(out)) return Fail("cannot write " + out);
  return 0;
}

// Shared by List and Extract; on failure pack may already be partly loaded, and callers discard
// it.
bool LoadPack(const std::string& path, ResourcePack& pack, std::string& error) {
  auto bytes = tvl::ReadWholeFile(path);
  if (!bytes) {
    error = "cannot read " + path;
    return false;
  }
  std::string result = pack.Load(*bytes);
  if (result != tvl::Cp936FromUtf16(u"载入成功")) {
    error = path + ": " + ToUtf8(result);
    return false;
  }
  return true;
}

int List(const std::string& path) {
  ResourcePack pack;
  std::string error;
  if (!LoadPack(path, pack, error)) return Fail(error);
  // Entry indices run from 1 to Count() inclusive.
  for (int i = 1; i <= pack.Count(); ++i) {
    std::printf("%d\t%s\t%s\t%zu\n", i, ToUtf8(pack.GetNameAt(i)).c_str(), ToUtf8(pack.GetTypeAt(i)).c_str(),
                pack.GetDataAt(i).size());
  }
  return 0;
}

int Extract(const std::string& path, const std::filesystem::path& dir) {
  ResourcePack pack;
  std::string error;
  if (!LoadPack(path, pack, error)) return Fail(error);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Fail("cannot create " + dir.string());
  std::string manifest;
  for (int i = 1; i <= pack.Count(); ++i) {
    // Entry names are not file names (they may hold any byte), so files are numbered.
    std::string type = ToUtf8(pack.GetTypeAt(i));
    // The type becomes the extension only if it starts with '.', has more than one character and
    // holds no '/', '\' or ':'; ".png" is kept, while "png", "." or "./x" give ".bin".
    std::string extension = type.size() > 1 && type[0] == '.' && type.find_first_of("/\\:") == std::string::npos
                                ? type
                                : std::string(".bin");
    char file[32];
    // Gives "01" to "99" and then "100" and up, so names stay unique and, below 100 entries, sort
    // in pack order.
    std::snprintf(file, sizeof file, "%02d", i);
    std::string fileName = file + extension;
    if (!tvl::WriteWholeFile((dir / fileName).string(), pack.GetDataAt(i)))
      return Fail("cannot write " + (dir / fileName).string());
    // Rows use build's file<TAB>name<TAB>type form with file relative to DIR, matching build's
    // lookup relative to the manifest folder.
    manifest += fileName + "\t" + ToUtf8(pack.GetNameAt(i)) + "\t" + type + "\n";
  }
  if (!tvl::WriteWholeFile((dir / "manifest.tsv").string(), tvl::AsBytes(manifest)))
    return Fail("cannot write the manifest");
  return 0;
}

// Saves a pack that has never had anything added or loaded.
int Create(const std::string& out) {
  ResourcePack pack;
  return pack.Save(out) ? 0 : Fail("cannot write " + out);
}

// Exit code 2 marks a usage error, apart from the 1 that Fail returns.
int Usage() {
  std::fprintf(stderr,
               "usage: packtool build MANIFEST.tsv OUT.cdb | list PACK.cdb | extract PACK.cdb DIR | create OUT.cdb\n");
  return 2;
}

}  // namespace

// Dispatches on both the command word and the exact argument count; anything else prints usage.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 3 && args[0] == "extract") return Extract(args[1], args[2]);
  if (args.size() == 2 && args[0] == "create") return Create(args[1]);
  return Usage();
}
