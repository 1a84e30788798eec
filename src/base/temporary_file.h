#pragma once

#include "base/bytes.h"

#include <string>

namespace tvl {

// A file in the user's temporary folder under a name made for it alone, deleted when the owner goes. The
// name is created exclusively, so nothing that was already there (a planted file or link) is written through.
class TemporaryFile {
 public:
  // Writes contents to a new file; an owner without a path when that fails.
  static TemporaryFile Create(ByteView contents);

  TemporaryFile() = default;
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  // The path as Windows gave it: the temporary folder may have a name code page 936 cannot hold. Empty when
  // there is no file.
  const std::u16string& path() const { return widePath_; }
  explicit operator bool() const { return !widePath_.empty(); }

 private:
  explicit TemporaryFile(std::u16string widePath);
  void remove();

  std::u16string widePath_;
};

}  // namespace tvl
