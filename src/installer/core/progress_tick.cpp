#include "installer/core/progress_tick.h"

namespace tvl {

ProgressStep NextProgressStep(int current) {
  int value = current + 2;
  if (value >= 41 && value <= 44) return {value, ProgressAction::PauseThenResume};
  if (value > 70) return {value, ProgressAction::Stop};
  return {value, ProgressAction::Continue};
}

}  // namespace tvl
