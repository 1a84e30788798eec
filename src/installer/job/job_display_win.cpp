#include "installer/job/job_display.h"

#include "base/codepage.h"

namespace tvl {
namespace {

JobDisplay* registered = nullptr;

}  // namespace

void SetJobDisplay(JobDisplay* page) { registered = page; }

JobDisplay& CurrentJobDisplay() {
  static JobDisplay absent;
  return registered ? *registered : absent;
}

const std::string& InstallFailureText() {
  static const std::string text = Cp936FromUtf16(u"糟糕！安装失败,请检查安装程序是否有权限写入文件");
  return text;
}

}  // namespace tvl
