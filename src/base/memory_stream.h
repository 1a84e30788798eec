#pragma once
// A COM stream over a global memory block holding a copy of some bytes, for APIs that read from a stream
// (GdipLoadImageFromStream). The block and the stream over it go together. Windows only.

#include "base/bytes.h"
#include "base/com_ref.h"
#include "base/last_error.h"
#include "base/unique_handle.h"

#include <windows.h>
#include <objidl.h>

namespace tvl {

// GlobalAlloc; GlobalFree.
using UniqueGlobalMemory = UniqueHandle<ReleasedBy<HGLOBAL, ::GlobalFree>>;

class MemoryStream {
 public:
  MemoryStream() = default;
  // An empty stream object (false) when bytes is empty or memory or the stream could not be had.
  static MemoryStream FromBytes(ByteView bytes);

  IStream* get() const { return stream_.get(); }
  explicit operator bool() const { return static_cast<bool>(stream_); }

 private:
  // Declared before the stream: the stream is released first, then the block it reads.
  UniqueGlobalMemory memory_;
  ComRef<IStream> stream_;
};

}  // namespace tvl
