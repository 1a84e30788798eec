#include "base/codepage.h"

#include "base/wide_text.h"

#include <windows.h>

namespace tvl {

constexpr UINT kCodePage = 936;

std::u16string Utf16FromCp936(std::string_view text) {
  if (text.empty()) return {};
  int length = ::MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::u16string result(static_cast<std::size_t>(length), u'\0');
  ::MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), Wide(result), length);
  return result;
}

std::string Cp936FromUtf16(std::u16string_view text) {
  if (text.empty()) return {};
  auto wide = Wide(text.data());
  // Without the flag the system's best-fit table turns "ö" into "o", and a path into the name of another file.
  constexpr DWORD kFlags = WC_NO_BEST_FIT_CHARS;
  int length =
      ::WideCharToMultiByte(kCodePage, kFlags, wide, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(kCodePage, kFlags, wide, static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
  return result;
}

}  // namespace tvl
