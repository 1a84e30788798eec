#include "installer/core/product_registration.h"

#include "base/codepage.h"
#include "base/product_names.h"
#include "installer/core/payload_size.h"

namespace tvl {

const std::string& ProductDisplayName() {
  static const std::string name = Cp936FromUtf16(product::kDisplayName);
  return name;
}

ProductRegistration ProductRegistrationFor(std::string_view installDir, std::string_view aboutAddress,
                                           std::uint64_t payloadBytes) {
  static const std::string publisher = Cp936FromUtf16(u"塔沃拉软件");
  const std::string folder(installDir);
  const std::string mainProgram = folder + "\\" + std::string(product::kMainProgramFile);
  ProductRegistration product;
  product.displayName = ProductDisplayName();
  product.iconPath = mainProgram;
  product.version = "2.8";
  product.publisher = publisher;
  product.uninstallCommand = folder + "\\" + std::string(product::kUninstallerFile);
  product.aboutAddress = std::string(aboutAddress);
  product.installLocation = folder + "\\";
  product.programPath = mainProgram;
  product.estimatedSizeKb = KilobytesRoundedUp(payloadBytes);
  return product;
}

AutorunEntry AutorunEntryFor(std::string_view installDir) {
  return {ProductDisplayName(), std::string(installDir) + "\\" + std::string(product::kAutorunFile), "[Command][Boot]"};
}

}  // namespace tvl
