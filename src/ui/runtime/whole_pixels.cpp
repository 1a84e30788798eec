#include "ui/runtime/whole_pixels.h"

#include <climits>
#include <cmath>

namespace tvl {

int WholePixels(float value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

int WholeGeometry(int id, std::optional<int> value, float (*get)(int), void (*set)(int, float)) {
  const int current = WholePixels(get(id));
  if (!value) return current;
  if (*value != current) set(id, static_cast<float>(*value));
  return *value;
}

}  // namespace tvl
