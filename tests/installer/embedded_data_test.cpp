// The packs the installer carries, loaded through the installer's own path and
// decoded by GDI+ the way the UI layer will decode them.

#include "installer/program/embedded_data.h"

#include "base/codepage.h"
#include "pack/resource_pack.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace tvl {
namespace {

using namespace Gdiplus::DllExports;

struct Expected {
  const char16_t* name;
  const char* type;
  int width = 0;  // 0: the size is ours to choose
  int height = 0;
};

const std::vector<Expected> kSkinPack = {
    {u"按钮_VadidadUZ_资源_1", ".png"}, {u"按钮_VadidadUZ_资源_2", ".png"}, {u"按钮_VadidadUZ_资源_3", ".png"},
    {u"菜单_VadidadUZ_资源_1", ".png", 32, 28}, {u"菜单_VadidadUZ_资源_2", ".png", 32, 28},
    {u"菜单_VadidadUZ_资源_3", ".png", 32, 28}, {u"关闭按钮_VadidadUZ_资源_1", ".png", 32, 28},
    {u"关闭按钮_VadidadUZ_资源_2", ".png", 32, 28}, {u"关闭按钮_VadidadUZ_资源_3", ".png", 32, 28},
    {u"列表框_悬停_VadidadUZ_资源", ".png"}, {u"皮肤_VadidadUZ_资源_1", ".png", 30, 23},
    {u"皮肤_VadidadUZ_资源_2", ".png", 30, 23}, {u"皮肤_VadidadUZ_资源_3", ".png", 30, 23},
    {u"信息框_提示图标_VadidadUZ_资源", ".png"}, {u"圆角矩形_阴影_外形框_VadidadUZ_资源", ".png", 34, 87},
    {u"直角矩形_阴影_外形框_VadidadUZ_资源", ".png", 34, 87}, {u"最大化_VadidadUZ_资源_1", ".png", 30, 23},
    {u"最大化_VadidadUZ_资源_2", ".png", 30, 23}, {u"最大化_VadidadUZ_资源_3", ".png", 30, 23},
    {u"最小化_VadidadUZ_资源_1", ".png", 32, 28}, {u"最小化_VadidadUZ_资源_2", ".png", 32, 28},
    {u"最小化_VadidadUZ_资源_3", ".png", 32, 28}, {u"滚动条_滚动块_VadidadUZ_资源", ".png"},
    {u"滚动条_滚动槽_VadidadUZ_资源", ".png"}, {u"列表框_边框_VadidadUZ_资源", ".png"}, {u"TipsBox", ".png"},
    {u"组合框_背景框_VadidadUZ_资源", ".png"}, {u"组合框_下拉按钮_VadidadUZ_资源", ".png"},
    {u"外形边框_阴影偏小", ".png"}, {u"菜单_分隔条_VadidadUZ_资源", ".gif"}, {u"菜单_图片选中_VadidadUZ_资源", ".png"},
    {u"选择框_未选_正常_VadidadUZ_资源", ".png", 14, 14}, {u"选择框_未选_悬停_VadidadUZ_资源", ".png", 14, 14},
    {u"选择框_未选_按下_VadidadUZ_资源", ".png", 14, 14}, {u"选择框_已选_正常_VadidadUZ_资源", ".png", 14, 14},
    {u"选择框_已选_悬停_VadidadUZ_资源", ".png", 14, 14}, {u"选择框_已选_按下_VadidadUZ_资源", ".png", 14, 14},
    {u"单选框_未选_正常_VadidadUZ_资源", ".png"}, {u"单选框_未选_悬停_VadidadUZ_资源", ".png"},
    {u"单选框_未选_按下_VadidadUZ_资源", ".png"}, {u"单选框_已选_正常_VadidadUZ_资源", ".png"},
    {u"单选框_已选_按下_VadidadUZ_资源", ".png"}, {u"滑动块_横_滑槽_VadidadUZ_资源", ".png"},
    {u"滑动块_横_滑槽进度_VadidadUZ_资源", ".png"}, {u"滑动块_滑块_VadidadUZ_资源", ".png"},
    {u"滑动块_竖_滑槽_VadidadUZ_资源", ".png"}, {u"滑动块_竖_滑槽进度_VadidadUZ_资源", ".png"},
    {u"导航按钮_边框资源_直角_VadidadUZ_资源", ".png"}, {u"导航按钮_边框资源_圆角_VadidadUZ_资源", ".png"},
    {u"按钮样式_2_VadidadUZ_资源", ".png"}, {u"按钮样式_3_VadidadUZ_资源", ".png"},
    {u"按钮样式_4_VadidadUZ_资源", ".png", 400, 0}, {u"项目选中图片样式_1_3_VadidadUZ_资源", ".png"},
    {u"动态进度条_前_大_VadidadUZ_资源", ".png"}, {u"动态进度条_后_大_VadidadUZ_资源", ".png"},
    {u"单选框_已选_悬停_VadidadUZ_资源", ".png"}, {u"ScrollBoxes", ".png"}, {u"设置_VadidadUZ_资源_1", ".png"},
    {u"设置_VadidadUZ_资源_2", ".png"}, {u"设置_VadidadUZ_资源_3", ".png"},
};

const std::vector<Expected> kInstallerImagePack = {
    {u"InstallButton1", ".png", 148, 39}, {u"InstallButton2", ".png", 148, 39},
    {u"InstallButton3", ".gif", 148, 39}, {u"InstallButton4", ".png", 148, 39},
    {u"Select1", ".gif", 14, 14},         {u"Select2", ".gif", 14, 14},
    {u"ProgressBkg", ".png"},             {u"progress_fore", ".png"},
    {u"InstallLogo", ".png", 380, 77},
};

class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiplusSession() {
    if (ok_) Gdiplus::GdiplusShutdown(token_);
  }
  bool ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

struct Decoded {
  bool ok = false;
  UINT width = 0;
  UINT height = 0;
  GUID format{};
};

Decoded Decode(const Bytes& bytes) {
  Decoded result;
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!memory) return result;
  void* target = ::GlobalLock(memory);
  std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(target));
  ::GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (::CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
    ::GlobalFree(memory);
    return result;
  }
  Gdiplus::GpImage* image = nullptr;
  if (GdipLoadImageFromStream(stream, &image) == Gdiplus::Ok && image) {
    result.ok = GdipGetImageWidth(image, &result.width) == Gdiplus::Ok &&
                GdipGetImageHeight(image, &result.height) == Gdiplus::Ok &&
                GdipGetImageRawFormat(image, &result.format) == Gdiplus::Ok;
    GdipDisposeImage(image);
  }
  stream->Release();
  return result;
}

void CheckPack(EmbeddedData which, const std::vector<Expected>& expected) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  ResourcePack pack;
  EXPECT_EQ(LoadEmbeddedPack(pack, which), Cp936FromUtf16(u"载入成功"));
  ASSERT_EQ(pack.Count(), static_cast<int>(expected.size()));
  for (int i = 1; i <= pack.Count(); ++i) {
    const Expected& row = expected[static_cast<std::size_t>(i - 1)];
    std::string name = Cp936FromUtf16(row.name);
    SCOPED_TRACE(testing::Message() << "entry " << i);
    EXPECT_EQ(pack.GetNameAt(i), name);
    EXPECT_EQ(pack.GetTypeAt(i), row.type);
    Bytes data = pack.GetResource(name);
    ASSERT_FALSE(data.empty());
    Decoded image = Decode(data);
    ASSERT_TRUE(image.ok) << "GDI+ cannot decode it";
    bool gif = std::string(row.type) == ".gif";
    EXPECT_TRUE(IsEqualGUID(image.format, gif ? Gdiplus::ImageFormatGIF : Gdiplus::ImageFormatPNG));
    if (row.width) {
      EXPECT_EQ(image.width, static_cast<UINT>(row.width));
    }
    if (row.height) {
      EXPECT_EQ(image.height, static_cast<UINT>(row.height));
    }
  }
}

TEST(EmbeddedData, SkinPackHasEveryImageInOrder) { CheckPack(EmbeddedData::SkinPack, kSkinPack); }

TEST(EmbeddedData, InstallerImagePackHasEveryImageInOrder) {
  CheckPack(EmbeddedData::InstallerImagePack, kInstallerImagePack);
}

TEST(EmbeddedData, PayloadAndAgreementArePresent) {
  ByteView payload = EmbeddedBytes(EmbeddedData::Payload);
  ASSERT_GE(payload.size(), 4u);
  EXPECT_EQ(AsText(payload.first(4)), std::string_view("PK\x03\x04", 4));
  ByteView agreement = EmbeddedBytes(EmbeddedData::Agreement);
  EXPECT_FALSE(agreement.empty());
}

}  // namespace
}  // namespace tvl
