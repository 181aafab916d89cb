#include "app/StopSignal.h"

#include <csignal>

namespace denim {

namespace {
// Written by the handler, so it can only be a lock-free flag at namespace scope.
volatile std::sig_atomic_t gStop = 0;

void OnStop(int signal) {
  gStop = signal;
}

void Take(int signal) {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  // The first signal asks; the handler then falls back to the default, so a second one ends a
  // run that is stuck in a driver call.
  action.sa_flags = SA_RESETHAND;
  sigaction(signal, &action, nullptr);
}
}  // namespace

void InstallStopSignals() {
  Take(SIGINT);
  Take(SIGTERM);
}

int StopSignal() {
  return gStop;
}

std::string StopSignalName(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
}

}  // namespace denim
