#include "platform/Trace.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace denim {

namespace {
struct TraceState {
  std::FILE* file = nullptr;
  bool memory = false;
  std::vector<std::string> lines;
  int64_t frame = 0;
  double time = 0;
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

bool Trace::Open(const std::string& path) {
  Close();
  TraceState& s = State();
  s.file = std::fopen(path.c_str(), "w");
  return s.file != nullptr;
}

void Trace::CaptureToMemory() {
  Close();
  State().memory = true;
}

void Trace::Close() {
  TraceState& s = State();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.memory = false;
  s.lines.clear();
}

bool Trace::IsOn() {
  return State().file || State().memory;
}

void Trace::Emit(const char* ev, const Json& fields) {
  TraceState& s = State();
  if (!s.file && !s.memory) return;
  Json line;
  line["f"] = s.frame;
  line["t"] = RoundedTime(s.time);
  line["ev"] = ev;
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  }
  std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (s.memory) s.lines.push_back(text);
  if (s.file) {
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), s.file);
    std::fflush(s.file);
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
  State().frame = frame;
  State().time = gameTime;
}

}  // namespace denim
