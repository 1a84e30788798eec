#pragma once
// Registering the installed product with Windows and starting it.

#include "installer/core/product_registration.h"

#include <string_view>

namespace tvl {

// The uninstall entry and the shortcuts that choices ask for: the shortcuts are saved side by side on threads of
// their own while the calling thread writes the entry, and all are written when this returns. Failures are logged,
// not reported.
void RegisterProduct(const ProductRegistration& product, const ShortcutChoices& choices);

// The Run-key value that starts the autorun program at boot; false when it could not be written.
bool RegisterAutorun(const AutorunEntry& entry);

// Starts the main program installed in installDir and closes the installer.
void LaunchMainProgram(std::string_view installDir);

}  // namespace tvl
