#include "ui/controls/link/url_opener.h"

#include "base/codepage.h"
#include "base/wide_text.h"

#include <string>

#include <windows.h>
#include <shellapi.h>

namespace tvl {
namespace {

class ShellUrlOpener final : public UrlOpener {
 public:
  void open(std::string_view url) override {
    const std::u16string wide = Utf16FromCp936(url);
    ::ShellExecuteW(nullptr, L"open", Wide(wide), nullptr, nullptr, SW_SHOWNORMAL);
  }
};

UrlOpener* installed = nullptr;

}  // namespace

UrlOpener& CurrentUrlOpener() {
  static ShellUrlOpener shell;
  return installed != nullptr ? *installed : shell;
}

void SetUrlOpener(UrlOpener* opener) { installed = opener; }

}  // namespace tvl
