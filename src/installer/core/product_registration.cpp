#include "installer/core/product_registration.h"

#include "base/codepage.h"

namespace tvl {

const std::string& ProductDisplayName() {
  static const std::string name = Cp936FromUtf16(u"塔沃拉软件助手");
  return name;
}

ProductRegistration ProductRegistrationFor(std::string_view installDir, std::string_view aboutAddress) {
  static const std::string publisher = Cp936FromUtf16(u"塔沃拉软件");
  const std::string folder(installDir);
  ProductRegistration product;
  product.displayName = ProductDisplayName();
  product.iconPath = folder + "\\TvlSoftMain.exe";
  product.version = "2.8";
  product.publisher = publisher;
  product.uninstallCommand = folder + "\\TvlUninstall.exe";
  product.aboutAddress = std::string(aboutAddress);
  product.installLocation = folder + "\\";
  product.programPath = folder + "\\TvlSoftMain.exe";
  return product;
}

AutorunEntry AutorunEntryFor(std::string_view installDir) {
  return {ProductDisplayName(), std::string(installDir) + "\\TvlSoftRun.exe", "[Command][Boot]"};
}

}  // namespace tvl
