#include "ui/runtime/ui_default_font.h"

#include "base/codepage.h"

namespace tvl {
namespace {

std::string& DefaultName() {
  static std::string name;
  return name;
}

}  // namespace

const std::string& UiDefaultFontName() { return DefaultName(); }

void SetUiDefaultFontName(std::string_view name) { DefaultName() = std::string(name); }

const std::string& SongTiFontName() {
  static const std::string name = Cp936FromUtf16(u"宋体");
  return name;
}

}  // namespace tvl
