#include "base/user_interface.h"

#include "base/codepage.h"
#include "base/com_ref.h"
#include "base/message_pump.h"
#include "base/wide_text.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

namespace tvl {
namespace {

class WindowsUi final : public UserInterface {
 public:
  int showMessage(std::string_view text, std::string_view caption, std::uint32_t style, void* owner) override {
    std::u16string wideText = Utf16FromCp936(text);
    std::u16string wideCaption = Utf16FromCp936(caption);
    return ::MessageBoxW(static_cast<HWND>(owner), Wide(wideText), Wide(wideCaption), style);
  }

  std::string chooseFolder(std::string_view prompt, void* owner) override {
    // The browser needs COM on this thread; a thread that already has it keeps its own.
    ComApartment com(COINIT_APARTMENTTHREADED);
    std::u16string widePrompt = Utf16FromCp936(prompt);
    BROWSEINFOW info{};
    info.hwndOwner = static_cast<HWND>(owner);
    info.lpszTitle = Wide(widePrompt);
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    std::string chosen;
    if (UniqueCoTaskMemory<PIDLIST_ABSOLUTE> list{::SHBrowseForFolderW(&info)}) {
      wchar_t path[MAX_PATH] = {};
      if (::SHGetPathFromIDListW(list.get(), path)) chosen = Cp936FromUtf16(FromWide(path));
    }
    return chosen;
  }

  void dispatchPendingMessages() override { DispatchQueuedMessages(); }
};

}  // namespace

UserInterface& PlatformUi() {
  static WindowsUi ui;
  return ui;
}

}  // namespace tvl
