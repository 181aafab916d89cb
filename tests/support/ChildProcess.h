// Runs the built `denim` binary (or another program) as a child process the test can signal,
// and reads how it ended: exit status or signal, and its peak resident memory.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace denim::testing {

// The longest a test waits for a child to end or to show its next sign of life: a ceiling for
// a run that hangs, far above what a machine with every core busy takes (a sanitizer run of
// four levels took five minutes there), never a measure of speed.
constexpr double kHangSeconds = 900;

struct ChildEnd {
  int status = -1;  // exit status; -1 when a signal ended it
  int signal = 0;   // the signal that ended it, if one did
  long peakKb = 0;  // peak resident memory
};

// Starts `program` with `args`, its stdout and stderr going to `outputFile`.
inline pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& outputFile) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out >= 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Starts DENIM_BINARY with `args`, its stdout and stderr going to `outputFile`.
inline pid_t SpawnDenim(const std::vector<std::string>& args, const std::string& outputFile) {
  return SpawnProgram(DENIM_BINARY, args, outputFile);
}

// Waits for the child; after `limitSeconds` it is killed and nullopt returned, so a test of a
// run that does not end fails instead of hanging.
inline std::optional<ChildEnd> WaitChild(pid_t pid, double limitSeconds = kHangSeconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (true) {
    int raw = 0;
    struct rusage usage {};
    const pid_t done = ::wait4(pid, &raw, WNOHANG, &usage);
    if (done == pid) {
      ChildEnd end;
      end.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      end.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
      end.peakKb = usage.ru_maxrss;
      return end;
    }
    if (done < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace denim::testing
