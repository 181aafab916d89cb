#include "platform/Trace.h"

#include <cmath>
#include <mutex>

#include "platform/Files.h"

namespace denim {

namespace {
struct TraceState {
  FileStream file;
  bool memory = false;
  std::vector<std::string> lines;
  int64_t frame = 0;
  double time = 0;
  // A warm-up thread may log (a damaged cache entry) while the game's thread traces. Recursive:
  // a failed write is logged, and the log line is traced.
  std::recursive_mutex mutex;
};

TraceState& State() {
  static TraceState s;
  return s;
}

// Game time rounded to 0.1 ms: readable, and the same on every machine for the same run.
double RoundedTime(double t) {
  return std::round(t * 10000.0) / 10000.0;
}
}  // namespace

bool Trace::Open(const std::string& path, std::string* error) {
  Close();
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  FileStream& file = State().file;
  if (file.Open(path, FileStream::Start::Fresh)) return true;
  if (error) *error = file.Error();
  return false;
}

void Trace::CaptureToMemory() {
  Close();
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  State().memory = true;
}

bool Trace::Close() {
  TraceState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  const bool ok = s.file.Close();
  s.memory = false;
  s.lines.clear();
  return ok;
}

bool Trace::IsOn() {
  return State().file.IsOpen() || State().memory;
}

void Trace::Emit(const char* ev, const Json& fields) {
  TraceState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.file.IsOpen() && !s.memory) return;
  Json line;
  line["f"] = s.frame;
  line["t"] = RoundedTime(s.time);
  line["ev"] = ev;
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  }
  std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (s.memory) s.lines.push_back(text);
  if (s.file.IsOpen()) {
    // One write a line: what a killed run leaves is whole lines.
    text.push_back('\n');
    s.file.Write(text);
  }
}

const std::vector<std::string>& Trace::Lines() {
  return State().lines;
}

std::vector<Json> Trace::Events(const std::string& ev) {
  std::vector<Json> out;
  for (const std::string& l : State().lines) {
    Json j = Json::parse(l);
    if (ev.empty() || j["ev"] == ev) out.push_back(std::move(j));
  }
  return out;
}

void Trace::SetClock(int64_t frame, double gameTime) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  State().frame = frame;
  State().time = gameTime;
}

}  // namespace denim
