#pragma once
// The fonts and string formats of the text controls (Label and the controls built around it).

#include "ui/runtime/gdiplus_owners.h"

#include <optional>
#include <string>

namespace tvl {

GdipFont MakeFont(const std::string& name, int size, int style);

// The face itself when a 12-unit font can be made from it, otherwise the UI default face.
std::string UsableFontName(const std::optional<std::string>& name);

// A language-neutral format with the given flags; empty when GDI+ refuses.
GdipStringFormat MakeStringFormat(int flags);

// Horizontal and vertical: 0 near, 1 centre, 2 far.
void SetAlignments(Gdiplus::GpStringFormat* format, int horizontal, int vertical);

// The alignment argument of create (label_alignment) as horizontal and vertical alignment; absent is near and
// centred; values outside the table keep what the format has.
void ApplyAlignment(Gdiplus::GpStringFormat* format, std::optional<int> alignment);

// A text control's `set alignment`: makes the control's format when it has none, sets the alignments given
// (0 near, 1 centre, 2 far), hands the format to the element and repaints it when its own format changed in place.
void SetElementAlignment(int elementId, GdipStringFormat& format, int formatFlags, std::optional<int> horizontal,
                         std::optional<int> vertical);

}  // namespace tvl
