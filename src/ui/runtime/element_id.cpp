#include "ui/runtime/element_id.h"

#include <chrono>
#include <random>

namespace tvl {
namespace {

// Until start-up seeds it, ids still stay clear of the "no element" range.
int counter = kElementIdSeedLow;

}  // namespace

int RandomElementIdSeed() {
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
               std::chrono::system_clock::now().time_since_epoch().count();
  std::mt19937 generator(static_cast<std::mt19937::result_type>(ticks));
  return std::uniform_int_distribution<int>(kElementIdSeedLow, kElementIdSeedHigh)(generator);
}

void SeedElementIds(int seed) { counter = seed; }

int NextElementId() { return ++counter; }

}  // namespace tvl
