#pragma once
// The UI default font name (code-page-936 text): controls fall back to it when a face cannot be made, and the
// painter shifts plain text down while it is "宋体".

#include <string>
#include <string_view>

namespace tvl {

const std::string& UiDefaultFontName();
void SetUiDefaultFontName(std::string_view name);
// "宋体" as code-page-936 bytes.
const std::string& SongTiFontName();

}  // namespace tvl
