#include "installer/page/edit_host.h"

#include "base/callback_guard.h"
#include "base/codepage.h"
#include "base/window_class.h"
#include "base/wide_text.h"
#include "installer/program/close_installer.h"

#include <vector>

namespace tvl {
namespace {

constexpr wchar_t kClassName[] = L"TvlEditHost";
constexpr int kWidth = 358;
constexpr int kHeight = 22;
constexpr int kLeftFromMain = 75;
constexpr int kTopFromMainBottom = 93;
constexpr COLORREF kBorderColour = RGB(20, 173, 96);
constexpr int kEditBoxId = 1;

}  // namespace

EditHost::~EditHost() {
  // The window goes first; the font and brush it uses go with the members after it.
  if (window_ && ::IsWindow(window_)) ::DestroyWindow(window_);
}

bool EditHost::create(HWND main) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (!RegisterOwnWindowClass(kClassName, Procedure)) return false;
  main_ = main;
  background_.reset(::CreateSolidBrush(kBorderColour));
  HWND window = ::CreateWindowExW(0, kClassName, L"langbo edit", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                                  main, nullptr, instance, this);
  if (!window) return false;
  editBox_ = ::CreateWindowExW(0, L"EDIT", L"编辑框1",
                               WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 1, 1, kWidth - 2, kHeight - 2, window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditBoxId)), instance, nullptr);
  font_.reset(::CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"微软雅黑"));
  if (editBox_ && font_) ::SendMessageW(editBox_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  if (editBox_) {
    editBoxProcedure_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(editBox_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditBoxProcedure)));
  }
  SetEditHostWindow(window_);
  return editBox_ != nullptr;
}

void EditHost::show(HWND main, std::string_view text, Edited onEdited) {
  if (window_) {
    place();
    ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    return;
  }
  onEdited_ = std::move(onEdited);
  if (!create(main)) return;
  setText(text);
  place();
  ::ShowWindow(window_, SW_SHOW);
  ::SetFocus(editBox_);
}

void EditHost::place() {
  RECT mainRect{};
  if (!window_ || !main_ || !::GetWindowRect(main_, &mainRect)) return;
  ::SetWindowPos(window_, nullptr, mainRect.left + kLeftFromMain, mainRect.bottom - kTopFromMainBottom, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EditHost::hide() {
  if (window_) ::ShowWindow(window_, SW_HIDE);
}

void EditHost::setText(std::string_view text) {
  if (editBox_) ::SetWindowTextW(editBox_, Wide(Utf16FromCp936(text)));
}

std::string EditHost::text() const {
  if (!editBox_) return {};
  int length = ::GetWindowTextLengthW(editBox_);
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
  int copied = ::GetWindowTextW(editBox_, buffer.data(), length + 1);
  return Cp936FromUtf16(std::u16string_view(FromWide(buffer.data()),
                                            static_cast<std::size_t>(copied > 0 ? copied : 0)));
}

LRESULT EditHost::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (editBox_) ::MoveWindow(editBox_, 1, 1, LOWORD(lParam) - 2, HIWORD(lParam) - 2, TRUE);
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(window_, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, background_.get());
      return 1;
    }
    case WM_ACTIVATE:
      // The page may have moved between creation and the first activation.
      if (LOWORD(wParam) != WA_INACTIVE && !activatedOnce_) {
        activatedOnce_ = true;
        place();
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == kEditBoxId && HIWORD(wParam) == EN_CHANGE && onEdited_) onEdited_(text());
      return 0;
    case WM_CLOSE:
      // It lives as long as the installer; Alt+F4 in the box is a close request to the page.
      if (main_ && ::IsWindow(main_)) ::SendMessageW(main_, WM_CLOSE, 0, 0);
      return 0;
    case WM_DESTROY:
      SetEditHostWindow(nullptr);
      break;
    case WM_NCDESTROY:
      window_ = nullptr;
      editBox_ = nullptr;
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK EditHost::EditBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* host = reinterpret_cast<EditHost*>(::GetWindowLongPtrW(::GetParent(box), GWLP_USERDATA));
  if (!host || !host->editBoxProcedure_) return ::DefWindowProcW(box, message, wParam, lParam);
  const WNDPROC next = host->editBoxProcedure_;
  const HWND main = host->main_;
  const bool pageKey = wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE;
  if (message == WM_KEYDOWN && pageKey && main) {
    return GuardWindowProcedure("the folder box's procedure", box, message, wParam, lParam, [&] {
      ::SendMessageW(main, WM_KEYDOWN, wParam, lParam);
      return LRESULT{0};
    });
  }
  // Their characters would only make the single-line box beep.
  if (message == WM_CHAR && (wParam == L'\t' || wParam == L'\r' || wParam == 0x1B)) return 0;
  return ::CallWindowProcW(next, box, message, wParam, lParam);
}

LRESULT CALLBACK EditHost::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* host = static_cast<EditHost*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    host->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
  }
  auto* host = reinterpret_cast<EditHost*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!host) return ::DefWindowProcW(window, message, wParam, lParam);
  return GuardWindowProcedure("the edit box host's procedure", window, message, wParam, lParam,
                              [&] { return host->handle(message, wParam, lParam); });
}

}  // namespace tvl
