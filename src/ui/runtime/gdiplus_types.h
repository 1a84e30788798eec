#pragma once
// Names for the GDI+ and window objects that element records refer to, without the Windows headers, so the
// element core builds and is tested natively. The declarations match the real ones in namespace Gdiplus.

struct HWND__;

namespace Gdiplus {
class GpImage;
class GpBitmap;
class GpBrush;
class GpFont;
class GpStringFormat;
class GpImageAttributes;
class GpGraphics;
}  // namespace Gdiplus

namespace tvl {

using WindowHandle = HWND__*;

}  // namespace tvl
