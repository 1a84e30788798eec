#include "ui_test_support.h"

#include "base/tick_count.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tvl::test {

Pixels ReadPixels(Gdiplus::GpBitmap* bitmap) {
  Pixels pixels;
  if (bitmap == nullptr) return pixels;
  pixels.width = ImageWidth(bitmap);
  pixels.height = ImageHeight(bitmap);
  pixels.values.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
  Gdiplus::GpRect rect(0, 0, pixels.width, pixels.height);
  Gdiplus::BitmapData data{};
  if (gdip::GdipBitmapLockBits(bitmap, &rect, Gdiplus::ImageLockModeRead, kFormatPargb, &data) != Gdiplus::Ok) {
    return pixels;
  }
  for (int y = 0; y < pixels.height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    std::memcpy(&pixels.values[static_cast<std::size_t>(y) * pixels.width], row,
                static_cast<std::size_t>(pixels.width) * 4);
  }
  gdip::GdipBitmapUnlockBits(bitmap, &data);
  return pixels;
}

Pixels ReadDib(HBITMAP bitmap) {
  Pixels pixels;
  DIBSECTION section{};
  if (::GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr) {
    return pixels;
  }
  pixels.width = section.dsBm.bmWidth;
  pixels.height = section.dsBm.bmHeight;
  pixels.values.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
  ::GdiFlush();
  const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
  for (int y = 0; y < pixels.height; ++y) {
    // Bottom-up: the first stored row is the bottom one.
    const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(pixels.height - 1 - y) * section.dsBm.bmWidthBytes;
    std::memcpy(&pixels.values[static_cast<std::size_t>(y) * pixels.width], row,
                static_cast<std::size_t>(pixels.width) * 4);
  }
  return pixels;
}

Pixels ReadScreen(int left, int top, int width, int height) {
  Pixels pixels;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
  ::GdiFlush();
  pixels.width = width;
  pixels.height = height;
  pixels.values.resize(static_cast<std::size_t>(width) * height);
  std::memcpy(pixels.values.data(), bits, pixels.values.size() * 4);
  for (auto& value : pixels.values) value |= 0xFF000000u;
  ::SelectObject(memory, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xFF);
    int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

int CountDifferences(const Pixels& a, const Pixels& b, int left, int top, int width, int height, int tolerance) {
  int count = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      if (!Near(a.at(x, y), b.at(x, y), tolerance)) ++count;
    }
  }
  return count;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(value));
  return text;
}

GdipBitmap PatternBitmap(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  GdipBitmap bitmap = CreateBitmap(width, height, kFormatArgb);
  Gdiplus::GpRect rect(0, 0, width, height);
  Gdiplus::BitmapData data{};
  if (gdip::GdipBitmapLockBits(bitmap.get(), &rect, Gdiplus::ImageLockModeWrite, kFormatArgb, &data) == Gdiplus::Ok) {
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data.Scan0) +
                                                   static_cast<std::ptrdiff_t>(y) * data.Stride);
      for (int x = 0; x < width; ++x) row[x] = colour(x, y);
    }
    gdip::GdipBitmapUnlockBits(bitmap.get(), &data);
  }
  return bitmap;
}

Bytes EncodePng(Gdiplus::GpImage* image) {
  // The PNG encoder of GDI+.
  static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
  Bytes bytes;
  IStream* stream = nullptr;
  if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return bytes;
  if (gdip::GdipSaveImageToStream(image, stream, &kPngEncoder, nullptr) == Gdiplus::Ok) {
    HGLOBAL memory = nullptr;
    ::GetHGlobalFromStream(stream, &memory);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const auto* data = static_cast<const std::uint8_t*>(::GlobalLock(memory));
    if (data != nullptr) {
      bytes.assign(data, data + stat.cbSize.QuadPart);
      ::GlobalUnlock(memory);
    }
  }
  stream->Release();
  return bytes;
}

namespace {

LRESULT CALLBACK TestProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = ::DefWindowProcW(window, message, wParam, lParam);
  // Messages whose default answer nobody relies on get a recognisable one.
  if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_CHAR ||
      message == WM_MOUSEWHEEL || message == WM_RBUTTONUP || message >= WM_USER) {
    return TestWindow::kAnswer;
  }
  return result;
}

const wchar_t* TestClass() {
  static const wchar_t* name = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &TestProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"TvlUiTestWindow";
    ::RegisterClassExW(&windowClass);
    return L"TvlUiTestWindow";
  }();
  return name;
}

}  // namespace

TestWindow::TestWindow(int left, int top, int width, int height, DWORD exStyle) {
  window_ = ::CreateWindowExW(exStyle, TestClass(), L"ui test", WS_POPUP, left, top, width, height, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
}

TestWindow::~TestWindow() {
  if (window_ != nullptr && ::IsWindow(window_)) ::DestroyWindow(window_);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  const std::uint32_t start = tvl::TickNow();
  while (!condition()) {
    if (tvl::TicksSince(start) >= static_cast<std::uint32_t>(timeoutMs)) return false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

}  // namespace tvl::test
