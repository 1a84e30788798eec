#include "base/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace tvl {
namespace {

// Converts with iconv, replacing what cannot be converted by `replacement` and going on.
template <typename Out>
Out Convert(const char* to, const char* from, const char* input, std::size_t inputSize, std::size_t inUnit,
            std::string_view replacement) {
  Out result;
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return result;
  std::vector<char> buffer(inputSize * 4 + 16);
  char* in = const_cast<char*>(input);
  std::size_t inLeft = inputSize;
  while (inLeft > 0) {
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    std::size_t rc = ::iconv(cd, &in, &inLeft, &out, &outLeft);
    std::size_t produced = buffer.size() - outLeft;
    result.append(reinterpret_cast<const typename Out::value_type*>(buffer.data()),
                  produced / sizeof(typename Out::value_type));
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // Invalid or truncated input: substitute and skip one unit.
      result.append(reinterpret_cast<const typename Out::value_type*>(replacement.data()),
                    replacement.size() / sizeof(typename Out::value_type));
      std::size_t skip = inLeft < inUnit ? inLeft : inUnit;
      in += skip;
      inLeft -= skip;
    }
  }
  ::iconv_close(cd);
  return result;
}

}  // namespace

std::u16string Utf16FromCp936(std::string_view text) {
  static const char16_t kReplacement = u'\uFFFD';
  return Convert<std::u16string>("UTF-16LE", "CP936", text.data(), text.size(), 1,
                                 std::string_view(reinterpret_cast<const char*>(&kReplacement), 2));
}

std::string Cp936FromUtf16(std::u16string_view text) {
  return Convert<std::string>("CP936", "UTF-16LE", reinterpret_cast<const char*>(text.data()), text.size() * 2, 2,
                              "?");
}

}  // namespace tvl
