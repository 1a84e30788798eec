#pragma once
// Marks of where a run has got to, for the benchmark that times the installer from outside
// (bench/install_race.cpp). When the environment variable TVL_PHASE_MARKS names a file at start-up, each mark
// appends a line "name<TAB>time" to it, the time in 100-ns ticks of the system clock (a FILETIME), so that the
// program that started this one puts the marks on its own time line. Without the variable a mark does nothing.
// With TVL_PHASE_MEMORY set as well, the line goes on "<TAB>working set<TAB>peak working set", both in KiB.
// Windows only.

namespace tvl {

// Reads the variable and opens the file; called once on the main thread before any other thread exists.
void OpenPhaseMarks();

// name: a short literal without tabs or line breaks.
void MarkPhase(const char* name);

}  // namespace tvl
