#pragma once
// The data carried inside the installer's own executable as RCDATA resources.

#include "base/bytes.h"

#include "embedded_ids.h"

#include <string>

namespace tvl {

class ResourcePack;

enum class EmbeddedData {
  SkinPack = TVL_RES_SKIN_PACK,
  InstallerImagePack = TVL_RES_INSTALLER_IMAGE_PACK,
  Payload = TVL_RES_PAYLOAD,
  Agreement = TVL_RES_AGREEMENT,
};

// The bytes of the resource in the running executable; empty when it is missing.
// They stay valid for the life of the process.
ByteView EmbeddedBytes(EmbeddedData which);

// Loads one of the two embedded packs into pack, without a password; returns the load's result text.
std::string LoadEmbeddedPack(ResourcePack& pack, EmbeddedData which);

}  // namespace tvl
