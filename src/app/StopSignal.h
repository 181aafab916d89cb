// SIGINT and SIGTERM ask a run to stop: the runners look once a frame and end the run
// cleanly (trace flushed, a dirty store saved) with exit status 128 + the signal.
#pragma once

#include <string>

namespace denim {

// Takes SIGINT and SIGTERM over; a second one of them ends the process at once, as usual.
void InstallStopSignals();
// 0, or the signal that asked the run to stop.
int StopSignal();
// "SIGINT", "SIGTERM", else "signal N".
std::string StopSignalName(int signal);

}  // namespace denim
