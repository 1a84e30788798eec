#include "base/memory_stream.h"

#include <cstring>
#include <utility>

namespace tvl {

MemoryStream MemoryStream::FromBytes(ByteView bytes) {
  MemoryStream result;
  if (bytes.empty()) return result;
  UniqueGlobalMemory memory(::GlobalAlloc(GMEM_FIXED, bytes.size()));
  if (!memory) return result;
  void* target = ::GlobalLock(memory.get());
  if (target == nullptr) return result;
  std::memcpy(target, bytes.data(), bytes.size());
  ::GlobalUnlock(memory.get());
  // The stream does not free the block on its last release: the block's own owner does, after it.
  ComRef<IStream> stream;
  if (FAILED(::CreateStreamOnHGlobal(memory.get(), FALSE, stream.put())) || !stream) return result;
  result.memory_ = std::move(memory);
  result.stream_ = std::move(stream);
  return result;
}

}  // namespace tvl
