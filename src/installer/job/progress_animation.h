#pragma once

namespace tvl {

// One tick of the main window's progress timer: moves the page's bar on, pausing once around 42 and stopping
// above 70 (see NextProgressStep). The pause waits with message dispatch, with the timer stopped meanwhile.
void AdvanceProgress();

// Starts the main window's progress timer with AdvanceProgress as its tick.
void StartProgressAnimation();

}  // namespace tvl
