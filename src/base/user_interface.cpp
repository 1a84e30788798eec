#include "base/user_interface.h"

namespace tvl {

UserInterface& PlatformUi();  // user_interface_win.cpp or user_interface_host.cpp

namespace {
UserInterface* installed = nullptr;
}

UserInterface& Ui() { return installed ? *installed : PlatformUi(); }

void SetUi(UserInterface* ui) { installed = ui; }

}  // namespace tvl
