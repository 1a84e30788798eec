#include "installer/core/installer_types.h"

namespace tvl {

InstallerContext& Installer() {
  static InstallerContext context;
  return context;
}

}  // namespace tvl
