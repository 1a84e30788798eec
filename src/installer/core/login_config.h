#pragma once
// The distribution tags handed to the installed program in LoginConfig.ini.

#include "base/ini_text.h"
#include "base/product_names.h"
#include "installer/core/installer_types.h"

#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// The values in the order they are written: BID, AID, PID, each only when its text is not empty. No values at
// all means the file is not written.
std::vector<IniValue> LoginConfigValues(const DistributionTags& tags);

}  // namespace tvl
