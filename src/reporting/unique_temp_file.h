#pragma once
// A file of our own in the temporary folder, under a name nobody else had, gone when its owner is.

#include "base/bytes.h"

#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace tvl {

// Owns the only handle to a freshly created file. The file was created exclusively (an existing file or link
// of that name is never opened), shares nothing, and is deleted by the system when the last handle closes,
// so it goes away even when the program ends abruptly.
class UniqueTempFile {
 public:
  // stem + "-" + random hex digits + extension in the temporary folder. An empty owner when the folder
  // cannot be asked or no free name turns up.
  static UniqueTempFile create(std::string_view stem, std::string_view extension);

  UniqueTempFile() = default;
  UniqueTempFile(UniqueTempFile&& other) noexcept;
  UniqueTempFile& operator=(UniqueTempFile&& other) noexcept;
  UniqueTempFile(const UniqueTempFile&) = delete;
  UniqueTempFile& operator=(const UniqueTempFile&) = delete;
  ~UniqueTempFile();

  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }
  const std::u16string& path() const { return path_; }

  // The whole content from the start, at most maxBytes; empty optional when it cannot be read.
  std::optional<Bytes> readAll(std::size_t maxBytes) const;

 private:
  UniqueTempFile(HANDLE handle, std::u16string path) : handle_(handle), path_(std::move(path)) {}

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::u16string path_;
};

}  // namespace tvl
