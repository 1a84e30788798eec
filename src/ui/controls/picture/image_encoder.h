#pragma once
// Encoding a GDI+ image with the encoder GDI+ has for an image format.

#include "base/bytes.h"
#include "ui/runtime/gdiplus_owners.h"

namespace tvl {

// ImageFormatPNG {B96B3CAF-0728-11D3-9D7B-0000F81EF32E}.
inline constexpr GUID kImageFormatPng = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// Empty when the image is null, no encoder handles the format or the encoding fails.
Bytes EncodeImage(Gdiplus::GpImage* image, const GUID& format);

}  // namespace tvl
