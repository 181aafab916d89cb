#include "app/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace denim {

namespace {
struct CommandShape {
  int numbers;     // how many numbers follow the command
  bool needsText;  // one word (a control or file name) follows
};

const std::map<std::string, CommandShape>& Commands() {
  static const std::map<std::string, CommandShape> table = {
      {"press", {0, true}}, {"down", {2, false}}, {"move", {2, false}}, {"up", {0, false}},
      {"drag", {5, false}}, {"shot", {0, true}},  {"quit", {0, false}},
  };
  return table;
}

bool ParseNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}
}  // namespace

std::string ScriptError::ToString(const std::string& file) const {
  if (line <= 0) return file + ": " + message;
  return file + ":" + std::to_string(line) + ": " + message;
}

std::optional<Script> ParseScript(const std::string& text, ScriptError& error) {
  Script script;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  double last = 0;
  auto fail = [&](const std::string& msg) {
    error = ScriptError{lineNo, msg};
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::vector<std::string> words = Words(raw);
    if (words.empty()) continue;
    if (words.size() < 2) return fail("expected TIME COMMAND, got \"" + words[0] + "\"");
    ScriptStep step;
    step.line = lineNo;
    const bool relative = words[0][0] == '+';
    double t = 0;
    if (!ParseNumber(relative ? words[0].substr(1) : words[0], t) || t < 0) {
      return fail("bad time \"" + words[0] + "\"");
    }
    step.time = relative ? last + t : t;
    if (step.time + 1e-9 < last) return fail("time " + words[0] + " goes backwards");
    last = step.time;
    step.command = words[1];
    auto shape = Commands().find(step.command);
    if (shape == Commands().end()) return fail("unknown command \"" + step.command + "\"");
    const size_t want =
        2 + static_cast<size_t>(shape->second.numbers) + (shape->second.needsText ? 1 : 0);
    if (words.size() != want) {
      return fail(step.command + " takes " + std::to_string(want - 2) + " argument(s)");
    }
    if (shape->second.needsText) step.text = words[2];
    for (int i = 0; i < shape->second.numbers; ++i) {
      double v = 0;
      const std::string& w = words[2 + static_cast<size_t>(i)];
      if (!ParseNumber(w, v)) return fail("bad number \"" + w + "\"");
      step.numbers.push_back(static_cast<float>(v));
    }
    if (step.command == "drag" && step.numbers[4] < 0) return fail("drag seconds below 0");
    script.steps.push_back(std::move(step));
  }
  return script;
}

std::optional<Script> LoadScript(const std::string& path, ScriptError& error) {
  std::ifstream f(path);
  if (!f) {
    error = ScriptError{0, "cannot read the script"};
    return std::nullopt;
  }
  std::stringstream buf;
  buf << f.rdbuf();
  return ParseScript(buf.str(), error);
}

}  // namespace denim
