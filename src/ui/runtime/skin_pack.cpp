#include "ui/runtime/skin_pack.h"

namespace tvl {

ResourcePack& SkinPack() {
  static ResourcePack pack;
  return pack;
}

}  // namespace tvl
