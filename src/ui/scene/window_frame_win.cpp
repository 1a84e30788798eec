// The platform side of the frame: its skin images and the rounded window region.

#include "ui/scene/window_frame.h"

#include "base/codepage.h"
#include "base/gdi_handles.h"
#include "ui/runtime/skin_pack.h"
#include "ui/window/window_surfaces.h"

#include <windows.h>

#include <string>

namespace tvl {
namespace {

Bytes SkinImage(const char16_t* name, char16_t state = 0) {
  std::u16string fullName(name);
  if (state != 0) fullName += state;
  return SkinPack().GetResource(Cp936FromUtf16(fullName));
}

// The skin image names of the caption buttons; the state number follows.
const char16_t* CaptionSkinName(int type) {
  switch (type) {
    case caption_button::kClose:
      return u"关闭按钮_VadidadUZ_资源_";
    case caption_button::kMaximise:
      return u"最大化_VadidadUZ_资源_";
    case caption_button::kMinimise:
      return u"最小化_VadidadUZ_资源_";
    case caption_button::kSkin:
      return u"皮肤_VadidadUZ_资源_";
    default:
      return u"菜单_VadidadUZ_资源_";
  }
}

}  // namespace

Bytes CaptionButtonImage(int type, char16_t state) { return SkinImage(CaptionSkinName(type), state); }

Bytes BuiltInShadow(int frameKind) {
  return SkinImage(frameKind == frame_kind::kRounded ? u"圆角矩形_阴影_外形框_VadidadUZ_资源"
                                                     : u"直角矩形_阴影_外形框_VadidadUZ_资源");
}

void SetRoundedRegion(WindowHandle window, int ellipseWidth, int ellipseHeight) {
  const SIZE size = WindowSize(window);
  UniqueRegion region(::CreateRoundRectRgn(0, 0, size.cx + 1, size.cy + 1, ellipseWidth, ellipseHeight));
  if (!region) return;
  // On success the window owns the region; a refused one stays ours and goes with the owner.
  if (::SetWindowRgn(window, region.get(), FALSE) != 0) region.release();
}

}  // namespace tvl
