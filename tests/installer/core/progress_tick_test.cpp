#include "installer/core/progress_tick.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvl {
namespace {

// Every value the bar shows from 0 until the run stops, the pause counted as the value it jumps to.
std::vector<int> WholeRun() {
  std::vector<int> shown;
  int value = 0;
  for (int tick = 0; tick < 1000; ++tick) {
    ProgressStep step = NextProgressStep(value);
    shown.push_back(step.value);
    value = step.value;
    if (step.action == ProgressAction::PauseThenResume) {
      value = kProgressAfterPause;
      shown.push_back(value);
    }
    if (step.action == ProgressAction::Stop) return shown;
  }
  ADD_FAILURE() << "the run never stops";
  return shown;
}

TEST(ProgressTick, RunsTo42PausesJumpsTo46AndStopsAt72) {
  std::vector<int> expected;
  for (int value = 2; value <= 42; value += 2) expected.push_back(value);
  for (int value = 46; value <= 72; value += 2) expected.push_back(value);
  EXPECT_EQ(WholeRun(), expected);
}

TEST(ProgressTick, BoundariesOfThePauseAndTheStop) {
  struct Row {
    int current;
    int value;
    ProgressAction action;
  } rows[] = {
      {38, 40, ProgressAction::Continue},        {39, 41, ProgressAction::PauseThenResume},
      {42, 44, ProgressAction::PauseThenResume}, {43, 45, ProgressAction::Continue},
      {68, 70, ProgressAction::Continue},        {69, 71, ProgressAction::Stop},
      {98, 100, ProgressAction::Stop},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.current);
    ProgressStep step = NextProgressStep(row.current);
    EXPECT_EQ(step.value, row.value);
    EXPECT_EQ(step.action, row.action);
  }
}

}  // namespace
}  // namespace tvl
