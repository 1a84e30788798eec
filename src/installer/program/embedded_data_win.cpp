#include "installer/program/embedded_data.h"

#include "pack/resource_pack.h"

#include <windows.h>

namespace tvl {

ByteView EmbeddedBytes(EmbeddedData which) {
  // Resources of the executable image itself: no handle to release, they live as long as the process.
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(static_cast<int>(which)), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!info) return {};
  HGLOBAL loaded = ::LoadResource(module, info);
  DWORD size = ::SizeofResource(module, info);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data || size == 0) return {};
  return {static_cast<const std::uint8_t*>(data), size};
}

std::string LoadEmbeddedPack(ResourcePack& pack, EmbeddedData which) { return pack.Load(EmbeddedBytes(which)); }

}  // namespace tvl
