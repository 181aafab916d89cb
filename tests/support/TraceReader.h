// Reads the JSON-lines trace a `denim` run writes: whole, after the run, or line by line as a
// running child writes it. Only whole lines count: the run may be writing the next one, and a
// killed run can leave half of one. A whole line that is not JSON fails the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Trace.h"
#include "support/ChildProcess.h"

namespace denim::testing {

// Parses the whole lines of `text` from `start` on; `start` moves past the last whole line.
inline std::vector<Json> ParseTraceLines(const std::string& text, size_t& start) {
  std::vector<Json> out;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    Json e = Json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.is_object()) {
      ADD_FAILURE() << "a trace line that is not a JSON object: " << line;
      continue;
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Every whole line of the trace at `path` (none when it does not exist).
inline std::vector<Json> ReadTrace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  return ParseTraceLines(text, start);
}

// The events of one kind, in order.
inline std::vector<Json> Of(const std::vector<Json>& trace, const std::string& ev) {
  std::vector<Json> out;
  for (const Json& e : trace) {
    if (e["ev"] == ev) out.push_back(e);
  }
  return out;
}

// The trace of a running child, read as it grows: each call gives the lines written since the
// last one. The file is opened once it exists and kept open.
class TraceFollower {
 public:
  explicit TraceFollower(std::string path) : path_(std::move(path)) {}
  ~TraceFollower() {
    if (fd_ >= 0) ::close(fd_);
  }
  TraceFollower(const TraceFollower&) = delete;
  TraceFollower& operator=(const TraceFollower&) = delete;

  std::vector<Json> Next() {
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return {};
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      pending_.append(buffer, static_cast<size_t>(n));
    }
    size_t start = 0;
    std::vector<Json> out = ParseTraceLines(pending_, start);
    pending_.erase(0, start);
    return out;
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::string pending_;
};

// True while `pid` (a child not yet waited for) runs; it stays to be waited for.
inline bool ChildRunning(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

// Reads the child's trace as it grows until an event meets `until`, and returns that event;
// null when the child ended first, or after `limitSeconds`.
inline Json FollowUntil(TraceFollower& trace, pid_t pid,
                        const std::function<bool(const Json&)>& until,
                        double limitSeconds = kHangSeconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const bool running = ChildRunning(pid);
    for (const Json& e : trace.Next()) {
      if (until(e)) return e;
    }
    if (!running) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return nullptr;
}

}  // namespace denim::testing
