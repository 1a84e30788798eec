#include "installer/system_integration.h"

namespace tvl {

// FIXME: the registry entries, shortcuts and program launch are not written yet; until they are, an install
// leaves Windows itself untouched and a silent run ends only through the statistics report.
void RegisterProduct(const ProductRegistration& product, const ShortcutChoices& choices) {}

bool RegisterAutorun(const AutorunEntry& entry) { return false; }

void LaunchMainProgram() {}

}  // namespace tvl
