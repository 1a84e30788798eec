#pragma once
// Files of our own in the user's temporary folder. Windows only.

#include "base/bytes.h"
#include "base/kernel_handles.h"

#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// The folder Windows names for temporary files, with its trailing backslash, as Windows gave it (its name may
// be one code page 936 cannot hold); empty when it cannot be asked.
std::u16string TemporaryFolder();

// A file in the temporary folder under a name made for it alone (stem, "-", random hex digits, extension), gone
// again when its owner is. The name is created exclusively, so nothing that was already there (a planted file
// or link) is opened or written through.
class TemporaryFile {
 public:
  // An empty file held open for reading and writing and shared with nobody. The system deletes it when the
  // handle closes, so it goes even when the program ends abruptly. An empty owner when the folder cannot be
  // asked or no free name turns up.
  static TemporaryFile Open(std::string_view stem, std::string_view extension);

  // Open, holding contents: what is read through the handle (or a mapping made from it) is what was written,
  // since nobody else can open the file meanwhile. An empty owner when they cannot all be written.
  static TemporaryFile Open(std::string_view stem, std::string_view extension, ByteView contents);

  // A file holding contents, closed again so that others can open it by its path, and deleted when the owner
  // goes. An empty owner when it cannot be made or fully written.
  static TemporaryFile Write(std::string_view stem, std::string_view extension, ByteView contents);

  TemporaryFile() = default;
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  explicit operator bool() const { return !path_.empty(); }
  // Empty when there is no file.
  const std::u16string& path() const { return path_; }
  // The open handle of a file made by Open; INVALID_HANDLE_VALUE for one made by Write.
  HANDLE handle() const { return file_.get(); }

  // The content of an open file from its start, at most maxBytes; empty optional when it cannot be read.
  std::optional<Bytes> readAll(std::size_t maxBytes) const;

 private:
  TemporaryFile(UniqueFile file, std::u16string path);
  void remove();

  UniqueFile file_;
  std::u16string path_;
};

}  // namespace tvl
