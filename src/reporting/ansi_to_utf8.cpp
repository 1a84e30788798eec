/*
 * Converts code-page-936 text to UTF-8 by way of UTF-16.
 */
#include "reporting/ansi_to_utf8.h"

#include "base/codepage.h"
#include "base/utf8.h"

namespace tvl {

std::string AnsiToUtf8(std::string_view text) { return Utf8FromUtf16(Utf16FromCp936(text)); }

}  // namespace tvl
