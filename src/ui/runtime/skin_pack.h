#pragma once
// The skin pack of the UI layer: the controls' state images, looked up by name. Loaded once at start-up and
// kept for the whole process.

#include "pack/resource_pack.h"

namespace tvl {

ResourcePack& SkinPack();

}  // namespace tvl
