#pragma once

namespace tvl {

// Asks Windows to page out what the process is not using; a refusal is ignored.
void TrimWorkingSet();

}  // namespace tvl
