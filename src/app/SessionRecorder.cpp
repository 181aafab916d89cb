#include "app/SessionRecorder.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/Prefs.h"

namespace denim {

namespace {
// The runner reads y as `height - y` in floats: the written y is the float that gives back
// exactly the screen's y (a near one where no float does).
float ScriptY(float y, float height) {
  float s = height - y;
  for (int i = 0; i < 8 && height - s != y; ++i) {
    s = std::nextafter(s, height - s > y ? height : -height);
  }
  return s;
}

// Whether `script` is a regular file that `path` names too (by device and inode, so another
// spelling, a symlink or a hard link is caught): recording there would overwrite the script.
bool IsTheScript(const std::string& path, const std::string& script) {
  struct stat a {};
  struct stat b {};
  if (script.empty() || ::stat(script.c_str(), &a) != 0 || !S_ISREG(a.st_mode)) return false;
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Text for one header line. The header is comments; a control byte (a newline above all) would
// end the comment and let what follows be read as a step, so each one is written as '?'.
std::string CommentText(std::string text) {
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return text;
}
}  // namespace

SessionRecorder::~SessionRecorder() {
  // The listener holds `this`, so it must not outlive the recorder.
  if (listening_) Input::SetFeedListener(nullptr);
}

bool SessionRecorder::Open(const std::string& path, const std::string& script, std::string& error) {
  if (IsTheScript(path, script)) {
    error = "cannot record to " + path + ": it is the --script file, which it would overwrite";
    return false;
  }
  if (file_.Open(path, FileStream::Start::Fresh)) return true;
  error = "cannot record to " + path + ": " + file_.Error();
  return false;
}

std::string SessionRecorder::TimeText(double seconds) {
  // 1/60 s becomes 16666 microseconds and is written as "0.016666".
  const long long us = static_cast<long long>(std::floor(seconds * 1e6));
  std::string text = std::to_string(us / 1000000);
  long long frac = us % 1000000;
  if (frac == 0) return text;
  char digits[8];
  // The zero padding keeps the place value: 1000050 microseconds leave "000050" and give
  // "1.00005", not "1.5".
  std::snprintf(digits, sizeof digits, "%06lld", frac);
  std::string f = digits;
  while (!f.empty() && f.back() == '0') f.pop_back();
  return text + "." + f;
}

std::string SessionRecorder::NumberText(float value) {
  char text[32];
  // Takes the shortest form that reads back as the same float: 100.5 needs one try, while a third
  // needs nine digits, "0.333333343".
  for (int digits : {6, 9, 12}) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (static_cast<float>(std::strtod(text, nullptr)) == value) break;
  }
  return text;
}

std::string SessionRecorder::Point(Vec2 at) const {
  return NumberText(at.x) + " " + NumberText(ScriptY(at.y, screenHeight_));
}

void SessionRecorder::Begin(const Options& o, int screenWidth, int screenHeight,
                            const std::string& where) {
  screenHeight_ = static_cast<float>(screenHeight);
  char dt[40];
  std::snprintf(dt, sizeof dt, "%.17g", o.dt);
  std::string replay = "denim --headless --script " + file_.Path() + " --size " +
                       std::to_string(screenWidth) + "x" + std::to_string(screenHeight) +
                       " --seed " + std::to_string(o.seed) + " --dt " + dt;
  if (!o.scene.empty()) replay += " --scene " + o.scene;
  if (!o.ads.empty()) replay += " --ads " + o.ads;
  // Keys as prefs.txt spells them: whatever a key holds, it stays one word of this line.
  std::string store;
  for (const auto& [key, value] : Prefs::Values()) {
    store += " " + Prefs::EscapeKey(key) + "=" + std::to_string(value);
  }
  Write("# Denim Atelier session recorded in " + CommentText(where) +
        ", one line a step of input.\n");
  Write("# Replay it: " + CommentText(replay) + "\n");
  Write("# with a data folder as this one was at the start (its prefs.txt and ads.json).\n");
  if (!store.empty()) Write("# The store at the start:" + CommentText(store) + "\n");
  Input::SetFeedListener(
      [this](FingerAction action, int finger, Vec2 at) { OnFinger(action, finger, at); });
  listening_ = true;
}

void SessionRecorder::OnFinger(FingerAction action, int finger, Vec2 at) {
  // The script has one finger: the mouse, or the first touch of a script.
  if (finger != 0) {
    if (!saidOtherFingers_) std::cerr << "denim: a second finger is not recorded\n";
    saidOtherFingers_ = true;
    return;
  }
  switch (action) {
    case FingerAction::Down:
      held_.push_back({"down", at, {}});
      fingerDown_ = true;
      break;
    case FingerAction::Move:
      // A move to where the finger already is changes nothing.
      if (!fingerDown_ || at == lastFed_) return;
      held_.push_back({"move", at, {}});
      break;
    // The script has no cancel command, so a cancelled touch is recorded as an up.
    case FingerAction::Up:
    case FingerAction::Cancel:
      held_.push_back({"up", at, {}});
      fingerDown_ = false;
      break;
  }
  lastFed_ = at;
}

void SessionRecorder::Focus(bool focused) {
  held_.push_back({"focus", {}, focused ? "on" : "off"});
}

void SessionRecorder::Shot(const std::string& file) {
  // Input already queued belongs to the next frame and gets a later stamp, so writing the shot now
  // keeps the times in order.
  Write(TimeText(lastFrame_) + " shot " + file + "\n");
}

void SessionRecorder::Frame(double frameTime) {
  // Set even when nothing is queued, since Shot and Finish rely on it.
  lastFrame_ = frameTime;
  if (held_.empty()) return;
  const std::string t = TimeText(frameTime);
  std::string lines;
  for (const Held& h : held_) {
    lines += t + " " + h.command;
    if (h.command == "down" || h.command == "move" || h.command == "up") {
      lines += " " + Point(h.at);
    } else if (!h.text.empty()) {
      lines += " " + h.text;
    }
    lines += "\n";
  }
  held_.clear();
  Write(lines);
}

bool SessionRecorder::Finish() {
  if (listening_) Input::SetFeedListener(nullptr);
  listening_ = false;
  // A recorder that was never opened counts as finished without error. Input still queued that no
  // frame took is not written.
  if (!file_.IsOpen()) return true;
  Write(TimeText(lastFrame_) + " quit\n");
  return file_.Close();
}

void SessionRecorder::Write(const std::string& line) {
  if (file_.IsOpen()) file_.Write(line);
}

}  // namespace denim
