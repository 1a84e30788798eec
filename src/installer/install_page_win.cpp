#include "installer/install_page.h"

#include "base/codepage.h"

namespace tvl {
namespace {

InstallPage* registered = nullptr;

}  // namespace

void SetInstallPage(InstallPage* page) { registered = page; }

InstallPage& CurrentInstallPage() {
  static InstallPage absent;
  return registered ? *registered : absent;
}

const std::string& InstallFailureText() {
  static const std::string text = Cp936FromUtf16(u"糟糕！安装失败,请检查安装程序是否有权限写入文件");
  return text;
}

}  // namespace tvl
