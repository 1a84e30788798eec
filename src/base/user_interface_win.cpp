#include "base/user_interface.h"

#include "base/codepage.h"

#include <windows.h>

namespace tvl {
namespace {

class WindowsUi final : public UserInterface {
 public:
  int showMessage(std::string_view text, std::string_view caption, std::uint32_t style, void* owner) override {
    std::u16string wideText = Utf16FromCp936(text);
    std::u16string wideCaption = Utf16FromCp936(caption);
    return ::MessageBoxW(static_cast<HWND>(owner), reinterpret_cast<const wchar_t*>(wideText.c_str()),
                         reinterpret_cast<const wchar_t*>(wideCaption.c_str()), style);
  }

  void dispatchPendingMessages() override {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
};

}  // namespace

UserInterface& PlatformUi() {
  static WindowsUi ui;
  return ui;
}

}  // namespace tvl
