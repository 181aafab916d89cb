#include "app/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/Files.h"

namespace denim {

namespace {
constexpr size_t kEchoBytes = 40;
// A script is a page of steps; more than this is a mistake (or /dev/zero).
constexpr size_t kMaxScriptBytes = 16u << 20;

// Counts leave out TIME and COMMAND; a negative orNumbers means that only one count is accepted.
struct CommandShape {
  int numbers;         // how many numbers follow the command
  bool needsText;      // one word (a control or file name) follows
  int orNumbers = -1;  // another count it may take (up, or up X Y)
};

// ParseScript refuses any command without a row here. It reads both text and numbers from the
// third word on, so no row may ask for both.
const std::map<std::string, CommandShape>& Commands() {
  static const std::map<std::string, CommandShape> table = {
      {"press", {0, true}}, {"down", {2, false}}, {"move", {2, false}}, {"up", {0, false, 2}},
      {"drag", {5, false}}, {"shot", {0, true}},  {"quit", {0, false}}, {"focus", {0, true}},
  };
  return table;
}

// The whole word has to be a number: "1.5s" stops at the s and is refused, as are "inf" and "nan".
bool ParseNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// A time is plain decimal seconds, digits with at most one point ("2", "0.25", ".5"), after
// one "+" for a relative time: no sign of its own, no exponent, no hex, no inf or nan.
bool ParseTime(const std::string& word, bool relative, double& out) {
  const std::string digits = relative ? word.substr(1) : word;
  bool point = false;
  bool digit = false;
  for (const char c : digits) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
  }
  return digit && ParseNumber(digits, out);
}

// Steps keep their numbers as floats; a value that does not fit one is as bad as "nan".
bool ParseFloat(const std::string& word, float& out) {
  // 1e300 is a valid double but not a finite float, hence the second check after the cast.
  double v = 0;
  if (!ParseNumber(word, v) || !std::isfinite(static_cast<float>(v))) return false;
  out = static_cast<float>(v);
  return true;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

// Through Files: a regular file of ours (or root's), never a FIFO that would wait for a writer,
// nor another user's script; a pipe handed over as /dev/stdin or /dev/fd/N (--script <(...)) is
// read as it is.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& why) {
  if (Files::ReadNamed(path, kMaxScriptBytes, text, why)) return true;
  if (errno == EISDIR) {
    why = "is a folder, not a script";
  } else if (errno == EFBIG) {
    why = "the script is over 16 MB";
  } else {
    why = "cannot read the script: " + why;
  }
  return false;
}

// Splits on whitespace of any kind, so names cannot contain spaces and a carriage return at the
// line's end disappears.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}
}  // namespace

std::string EchoWord(const std::string& word) {
  // If a two-byte character fills bytes 39 and 40, the cut moves from 40 back to 39 and drops it
  // whole.
  size_t cut = word.size();
  if (cut > kEchoBytes) {
    cut = kEchoBytes;
    // Back off to the start of a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string out = "\"";
  for (size_t i = 0; i < cut; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 names readable.
    out.push_back(c < 0x20 || c == 0x7F ? '?' : word[i]);
  }
  out += cut < word.size() ? "\"..." : "\"";
  return out;
}

std::string ScriptError::ToString(const std::string& file) const {
  if (line <= 0) return file + ": " + message;
  return file + ":" + std::to_string(line) + ": " + message;
}

std::optional<Script> ParseScript(const std::string& text, ScriptError& error, double maxTime) {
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
    if (words.size() < 2) return fail("expected TIME COMMAND, got " + EchoWord(words[0]));
    ScriptStep step;
    step.line = lineNo;
    const bool relative = words[0][0] == '+';
    double t = 0;
    if (!ParseTime(words[0], relative, t)) {
      return fail("bad time " + EchoWord(words[0]));
    }
    step.time = relative ? last + t : t;
    if (!std::isfinite(step.time)) return fail("time " + words[0] + " overflows");
    if (step.time + 1e-9 < last) return fail("time " + words[0] + " goes backwards");
    if (step.time > maxTime) {
      return fail("time " + words[0] + " (" + Seconds(step.time) + " s) is past --max-time " +
                  Seconds(maxTime));
    }
    last = step.time;
    step.command = words[1];
    auto shape = Commands().find(step.command);
    if (shape == Commands().end()) return fail("unknown command " + EchoWord(step.command));
    const CommandShape& form = shape->second;
    const size_t text = form.needsText ? 1 : 0;
    const size_t want = 2 + static_cast<size_t>(form.numbers) + text;
    const size_t orWant =
        form.orNumbers < 0 ? want : 2 + static_cast<size_t>(form.orNumbers) + text;
    if (words.size() != want && words.size() != orWant) {
      const std::string counts =
          want == orWant ? std::to_string(want - 2)
                         : std::to_string(want - 2) + " or " + std::to_string(orWant - 2);
      return fail(step.command + " takes " + counts + " argument(s)");
    }
    if (form.needsText) step.text = words[2];
    if (step.command == "focus" && step.text != "on" && step.text != "off") {
      return fail("focus takes on or off, not " + EchoWord(step.text));
    }
    const int numbers = static_cast<int>(words.size() - 2 - text);
    for (int i = 0; i < numbers; ++i) {
      float v = 0;
      const std::string& w = words[2 + static_cast<size_t>(i)];
      if (!ParseFloat(w, v)) return fail("bad number " + EchoWord(w));
      step.numbers.push_back(v);
    }
    if (step.command == "drag" && step.numbers[4] < 0) return fail("drag seconds below 0");
    if (step.command == "drag" && step.time + step.numbers[4] > maxTime) {
      return fail("drag ends at " + Seconds(step.time + step.numbers[4]) + " s, past --max-time " +
                  Seconds(maxTime));
    }
    script.steps.push_back(std::move(step));
  }
  return script;
}

std::optional<Script> LoadScript(const std::string& path, ScriptError& error, double maxTime) {
  std::string text;
  std::string why;
  if (!ReadScriptFile(path, text, why)) {
    error = ScriptError{0, why};
    return std::nullopt;
  }
  return ParseScript(text, error, maxTime);
}

}  // namespace denim
