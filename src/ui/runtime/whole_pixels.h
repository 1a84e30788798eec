#pragma once
// The controls keep their geometry in the element core as floats and show it as whole pixels.

#include <optional>

namespace tvl {

// Truncated toward zero; values beyond int (or not a number) are held at the edge instead of overflowing.
int WholePixels(float value);

// A control's geometry accessor over an element value: without a value, the current one in whole pixels; with
// one, sets it (as a float) only when it differs from the current whole value, and returns it.
int WholeGeometry(int id, std::optional<int> value, float (*get)(int), void (*set)(int, float));

}  // namespace tvl
