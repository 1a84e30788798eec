// Cost of one element's repaint against a whole-window repaint, on a window shaped like the installer page:
// 503 × 353, layered, about 25 elements. A change should cost in proportion to the changed area, so the ratio
// printed last is the point of the program.

#include "base/codepage.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/redraw.h"
#include "ui/runtime/ui_default_font.h"
#include "ui/window/window_binding.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace tvl {
namespace {

constexpr int kWidth = 503;
constexpr int kHeight = 353;
constexpr int kBatches = 9;
constexpr int kPerBatch = 40;

LRESULT CALLBACK PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &PlainProcedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TvlRedrawBench";
  ::RegisterClassExW(&windowClass);
  return ::CreateWindowExW(0, windowClass.lpszClassName, L"bench", WS_POPUP, 60, 60, kWidth, kHeight, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

GdipBitmap Gradient(int width, int height, std::uint32_t tint) {
  GdipBitmap bitmap = CreateBitmap(width, height, kFormatArgb);
  GdipGraphics graphics = GraphicsOf(bitmap.get());
  for (int y = 0; y < height; y += 4) {
    GdipBrush brush = CreateSolidBrush(0xFF000000u | tint | static_cast<std::uint32_t>(y * 255 / height) << 8);
    FillRect(graphics.get(), brush.get(), {0, static_cast<float>(y), static_cast<float>(width), 4});
  }
  return bitmap;
}

// Median time of one call, in microseconds, over batches of calls.
double MedianMicroseconds(const std::function<void()>& call) {
  std::vector<double> perCall;
  for (int batch = 0; batch < kBatches; ++batch) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPerBatch; ++i) call();
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    perCall.push_back(elapsed.count() / kPerBatch);
  }
  std::sort(perCall.begin(), perCall.end());
  return perCall[perCall.size() / 2];
}

int Run() {
  GdiplusState gdiplus;
  SetUiDefaultFontName(Cp936FromUtf16(u"宋体"));
  HWND window = MakeWindow();
  int root = AttachWindow(window, Layered::Yes);
  ::ShowWindow(window, SW_SHOWNOACTIVATE);

  GdipBitmap background = Gradient(kWidth, kHeight, 0x00204000);
  GdipBitmap logo = Gradient(120, 60, 0x00FF0000);
  GdipBitmap normal = Gradient(148, 39, 0x000000FF);
  GdipBitmap hover = Gradient(148, 39, 0x0000FFFF);
  GdipFont font = CreateFont(u"宋体", 12, 0);
  GdipBrush white = CreateSolidBrush(0xFFFFFFFF);

  auto picture = [&](int parent, FloatRect rect, Gdiplus::GpImage* image) {
    int id = CreateElement(parent, rect.left, rect.top, rect.width, rect.height);
    SetImage(id, image);
    SetVisible(id, 1);
    return id;
  };
  auto label = [&](int parent, FloatRect rect, const char16_t* text) {
    int id = CreateElement(parent, rect.left, rect.top, rect.width, rect.height, 1);
    SetText(id, Cp936FromUtf16(text), {.font = font.get(), .textBrush = white.get()});
    SetVisible(id, 1);
    return id;
  };

  // The page: frame and background, logo and title, the install button, agreement row, options panel with its
  // folder row and check boxes, progress strip and caption buttons.
  int page = picture(root, {9, 9, kWidth - 17.0f, kHeight - 18.0f}, background.get());
  picture(page, {20, 20, 120, 60}, logo.get());
  label(page, {150, 30, 300, 30}, u"塔沃拉软件助手");
  int button = picture(page, {177, 150, 148, 39}, normal.get());
  label(page, {177, 150, 148, 39}, u"立即安装");
  picture(page, {30, 260, 16, 16}, logo.get());
  label(page, {50, 258, 200, 20}, u"我已阅读并同意用户协议");
  label(page, {260, 258, 80, 20}, u"用户协议");
  picture(page, {380, 258, 80, 22}, hover.get());
  int options = picture(page, {20, 200, 445, 50}, background.get());
  label(options, {5, 5, 60, 20}, u"安装目录");
  picture(options, {70, 5, 260, 22}, normal.get());
  picture(options, {340, 5, 60, 22}, hover.get());
  label(options, {5, 28, 200, 20}, u"所需空间 100MB");
  label(options, {210, 28, 200, 20}, u"可用空间 10GB");
  picture(page, {30, 300, 16, 16}, logo.get());
  label(page, {50, 298, 120, 20}, u"创建桌面快捷方式");
  picture(page, {200, 300, 16, 16}, logo.get());
  label(page, {220, 298, 120, 20}, u"添加到快速启动栏");
  picture(page, {20, 320, 445, 8}, normal.get());
  picture(page, {420, 0, 32, 28}, hover.get());
  picture(page, {452, 0, 32, 28}, hover.get());
  label(page, {20, 330, 300, 20}, u"版本 2.8");

  int elements = static_cast<int>(std::count_if(ElementTable().begin(), ElementTable().end(),
                                                [&](const Element& e) { return e.window == window; }));
  bool toggle = false;
  auto swapImage = [&] {
    toggle = !toggle;
    SetImage(button, toggle ? hover.get() : normal.get());
  };
  auto repaintWindow = [&] { RepaintRootElement(window); };
  auto paintButtonOnly = [&] { Redraw(FindElement(button), std::nullopt, false, false); };
  auto paintWindowOnly = [&] { Redraw(FindElement(root), std::nullopt, false, false); };

  // Warm up fonts, codecs and caches before measuring.
  for (int i = 0; i < 10; ++i) {
    swapImage();
    repaintWindow();
  }
  double element = MedianMicroseconds(swapImage);
  double whole = MedianMicroseconds(repaintWindow);
  double elementPaint = MedianMicroseconds(paintButtonOnly);
  double wholePaint = MedianMicroseconds(paintWindowOnly);

  std::printf("window %d x %d, layered, %d elements; %d batches of %d calls, medians\n", kWidth, kHeight, elements,
              kBatches, kPerBatch);
  std::printf("image swap on the 148 x 39 button (repaint + present): %10.1f us\n", element);
  std::printf("whole-window repaint (repaint + present):              %10.1f us\n", whole);
  std::printf("button repaint alone, not presented:                   %10.1f us\n", elementPaint);
  std::printf("whole-window repaint alone, not presented:             %10.1f us\n", wholePaint);
  std::printf("ratio whole / element, presented:     %6.2f\n", whole / element);
  std::printf("ratio whole / element, painting only: %6.2f\n", wholePaint / elementPaint);

  ::DestroyWindow(window);
  return 0;
}

}  // namespace
}  // namespace tvl

int main() { return tvl::Run(); }
