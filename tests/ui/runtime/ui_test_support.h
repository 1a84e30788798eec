#pragma once
// Shared pieces of the UI tests under Wine: pixels of GDI+ bitmaps and DIB sections, encoded test images,
// plain test windows and bounded waits.

#include "base/bytes.h"
#include "ui/runtime/drawing.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tvl::test {

// Premultiplied ARGB, row-major from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> values;

  std::uint32_t at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

Pixels ReadPixels(Gdiplus::GpBitmap* bitmap);
// A DIB section's pixels as stored (BGRA bytes read as 0xAARRGGBB), row-major from the top.
Pixels ReadDib(HBITMAP bitmap);
// The screen's pixels in a rectangle, alpha forced to 0xFF.
Pixels ReadScreen(int left, int top, int width, int height);

// Channel-wise comparison with a tolerance.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 2);
// How many pixels of the rect differ by more than the tolerance.
int CountDifferences(const Pixels& a, const Pixels& b, int left, int top, int width, int height, int tolerance = 2);
std::string Hex(std::uint32_t value);

// A bitmap whose every pixel is colour(x, y) (non-premultiplied ARGB).
GdipBitmap PatternBitmap(int width, int height, const std::function<std::uint32_t(int, int)>& colour);
Bytes EncodePng(Gdiplus::GpImage* image);

// A plain popup window of our own test class; destroyed with the object unless already gone.
class TestWindow {
 public:
  TestWindow(int left, int top, int width, int height, DWORD exStyle = 0);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND get() const { return window_; }
  // What the test class's procedure answers for every message it sees.
  static constexpr LRESULT kAnswer = 0x5A5A;

 private:
  HWND window_ = nullptr;
};

// Dispatches messages until condition holds or timeoutMs passes; returns the condition.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

}  // namespace tvl::test
