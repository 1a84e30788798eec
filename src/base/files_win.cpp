#include "base/files.h"

#include "base/codepage.h"
#include "base/wide_text.h"
#include "base/kernel_handles.h"
#include "base/unlinked_files.h"


#include <windows.h>

namespace tvl {
bool WriteWholeFile(std::string_view path, ByteView bytes) {
  std::u16string widePath = Utf16FromCp936(path);
  UniqueFile file(CreateNewPlainFile(WideString(widePath), GENERIC_WRITE));
  if (!file) return false;
  return WriteOpenFile(file.get(), bytes);
}

std::optional<Bytes> ReadWholeFile(std::string_view path, std::uint64_t maxBytes) {
  std::u16string widePath = Utf16FromCp936(path);
  UniqueFile file(::CreateFileW(Wide(widePath), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  return ReadOpenFile(file.get(), maxBytes);
}

}  // namespace tvl
