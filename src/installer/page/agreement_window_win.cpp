#include "installer/page/agreement_window.h"

#include "base/callback_guard.h"
#include "base/codepage.h"
#include "base/window_class.h"
#include "base/wide_text.h"
#include "installer/core/window_placement.h"
#include "installer/program/embedded_data.h"
#include "installer/program/program_icon.h"
#include "ui/runtime/bound_callable.h"
#include "ui/scene/scene.h"

#include <string>

namespace tvl {
namespace {

constexpr wchar_t kPanelClass[] = L"TvlAgreementPanel";
constexpr int kWidth = 437;
constexpr int kHeight = 333;
constexpr int kBelowOwnerTop = 10;
constexpr Argb kAccentGreen = 0xFF009A61;
constexpr Argb kWhite = 0xFFFFFFFF;
constexpr int kClickCode = 3;

LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK AgreementProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardWindowProcedure("the agreement window's procedure", window, message, wParam, lParam, [&] {
    // The owner comes back before this window goes, or the system would activate some other program's window.
    if (message == WM_CLOSE) {
      if (HWND owner = ::GetWindow(window, GW_OWNER)) ::EnableWindow(owner, TRUE);
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  });
}

bool RegisterClasses() {
  return RegisterOwnWindowClass(kAgreementWindowClass, AgreementProcedure) &&
         RegisterOwnWindowClass(kPanelClass, PanelProcedure, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

SIZE ClientSize(HWND window) {
  RECT rect{};
  ::GetClientRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// Centred across the page, 10 pixels below its top, inside the work area of the page's monitor (the primary
// monitor's when there is no page).
ScreenPoint PlaceOverOwnerWindow(HWND owner) {
  RECT ownerRect{};
  if (!owner || !::GetWindowRect(owner, &ownerRect)) ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &ownerRect, 0);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  RECT work = ownerRect;
  if (::GetMonitorInfoW(::MonitorFromRect(&ownerRect, MONITOR_DEFAULTTONEAREST), &monitor)) {
    work = monitor.rcWork;
  } else {
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  }
  return PlaceOverOwner({ownerRect.left, ownerRect.top, ownerRect.right, ownerRect.bottom}, kWidth, kHeight,
                        kBelowOwnerTop, {work.left, work.top, work.right, work.bottom});
}

// The window and its two children, placed as the design has them.
struct AgreementWindows {
  HWND window = nullptr;
  HWND panel = nullptr;
  HWND editBox = nullptr;
};

AgreementWindows CreateWindows(HWND owner, const std::u16string& text) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  AgreementWindows made;
  if (!RegisterClasses()) return made;
  const ScreenPoint place = PlaceOverOwnerWindow(owner);
  made.window = ::CreateWindowExW(0, kAgreementWindowClass, L"朗泊软件 -  用户协议",
                                  WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN, place.x, place.y, kWidth, kHeight, owner,
                                  nullptr, instance, nullptr);
  if (!made.window) return made;
  SetProgramIcon(made.window);

  SIZE size = ClientSize(made.window);
  made.panel = ::CreateWindowExW(0, kPanelClass, L"画板1",
                                 WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 4, 30, size.cx - 8, size.cy - 34,
                                 made.window, nullptr, instance, nullptr);
  SIZE panel = ClientSize(made.panel);
  made.editBox = ::CreateWindowExW(0, L"EDIT", L"*",
                                   WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                                   4, 4, panel.cx - 8, panel.cy - 8, made.panel, nullptr, instance, nullptr);
  if (made.editBox) ::SetWindowTextW(made.editBox, Wide(text));
  return made;
}

// Esc or Enter anywhere in the window closes it, as its close button does; the text box keeps every other key
// (selecting, Ctrl+C).
bool IsClosingKey(HWND window, const MSG& message) {
  return message.message == WM_KEYDOWN && (message.wParam == VK_ESCAPE || message.wParam == VK_RETURN) &&
         (message.hwnd == window || ::IsChild(window, message.hwnd));
}

// Runs the window's messages until it is gone. A quit request ends the window too, and is left for the loop
// that waits for it.
void RunModalLoop(HWND window) {
  MSG message;
  while (::IsWindow(window)) {
    BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      ::DestroyWindow(window);
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (got < 0) {
      ::DestroyWindow(window);
      return;
    }
    if (IsClosingKey(window, message)) {
      ::PostMessageW(window, WM_CLOSE, 0, 0);
      continue;
    }
    if (!::IsDialogMessageW(window, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

}  // namespace

void ShowAgreement(HWND owner, ByteView text) {
  const std::u16string wideText =
      Utf16FromCp936(AsText(text));
  AgreementWindows windows = CreateWindows(owner, wideText);
  if (!windows.window) return;

  Scene scene;
  SceneCreateArgs args;
  args.window = windows.window;
  args.backgroundColour = kAccentGreen;
  args.captionButtons = caption_button::kClose;
  args.title = Cp936FromUtf16(u"塔沃拉软件助手 - 用户协议");
  args.titleColour = kWhite;
  args.frameKind = frame_kind::kRightAngle;
  args.layered = 0;
  args.drag = 1;
  args.fixedSize = 1;
  scene.create(args);
  SIZE size = ClientSize(windows.window);
  scene.moveCaptionButton(caption_button::kClose, size.cx - 34, 2);
  HWND window = windows.window;
  scene.setCaptionCallback(MakeBoundCallable(3, [window](const CallArguments& a) {
    if (a[0] == caption_button::kClose && a[2] == kClickCode) ::PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
  }));

  const bool ownerWasEnabled = owner && !::EnableWindow(owner, FALSE);
  ::ShowWindow(windows.window, SW_SHOW);
  ::SetFocus(windows.editBox);
  ::SendMessageW(windows.editBox, EM_SETSEL, 0, 0);
  ::SendMessageW(windows.editBox, EM_SCROLLCARET, 0, 0);
  RunModalLoop(windows.window);
  if (ownerWasEnabled) {
    ::EnableWindow(owner, TRUE);
    ::SetActiveWindow(owner);
  }
}

void ShowAgreement(HWND owner) { ShowAgreement(owner, EmbeddedBytes(EmbeddedData::Agreement)); }

}  // namespace tvl
