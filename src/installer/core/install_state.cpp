#include "installer/core/install_state.h"

namespace tvl {

InstallState& CurrentInstallState() {
  static InstallState state;
  return state;
}

}  // namespace tvl
