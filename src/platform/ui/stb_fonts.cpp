// The browser's text: the face read from the page's files and drawn by StbFace. There is no
// colour emoji font the browser can draw (it is a bitmap font), so emoji come from the asset
// cache the desktop build makes; one that is not there is the placeholder, said once.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/StbFace.h"

namespace denim {

namespace {
struct FontState {
  std::string textPath = Fonts::DefaultTextFontPath();
  std::string emojiPath;
  std::map<std::string, std::unique_ptr<StbFace>> open;  // a failure is kept too: tried once
  std::set<std::string> reported;
};

FontState& State() {
  static FontState s;
  return s;
}

std::mutex& EngineMutex() {
  static std::mutex m;
  return m;
}

void ReportOnce(const std::string& key, const std::string& line) {
  if (State().reported.insert(key).second) Log::Error(line);
}

const StbFace* OpenFace(const std::string& path) {
  FontState& s = State();
  auto [it, fresh] = s.open.try_emplace(path);
  if (fresh) {
    auto face = std::make_unique<StbFace>();
    std::string bytes, error = "no such file";
    if (Files::ReadAll(path, bytes) && face->Load(std::move(bytes), error)) {
      it->second = std::move(face);
    } else {
      ReportOnce(path, "fonts: cannot open font " + path + ": " + error);
    }
  }
  return it->second.get();
}
}  // namespace

const std::string& Fonts::TextFontPath() {
  return State().textPath;
}
void Fonts::SetTextFontPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  State().textPath = path;
}
std::string Fonts::EmojiFontPath() {
  std::lock_guard<std::mutex> lock(EngineMutex());
  return State().emojiPath;
}
void Fonts::SetEmojiFontPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  State().emojiPath = path;
}

TexturePtr Fonts::RenderText(const std::string& utf8, int pixelSize, int wrapWidth, int hAlign) {
  if (utf8.empty() || pixelSize <= 0) return nullptr;
  std::lock_guard<std::mutex> lock(EngineMutex());
  const StbFace* face = OpenFace(State().textPath);
  if (!face) return nullptr;
  TexturePtr t = face->Render(utf8, std::clamp(pixelSize, 1, 1000), wrapWidth, hAlign);
  if (t) t->name = "text";
  return t;
}

Vec2 Fonts::MeasureText(const std::string& utf8, int pixelSize) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  const StbFace* face = OpenFace(State().textPath);
  return face ? face->Measure(utf8, std::clamp(pixelSize, 1, 1000)) : Vec2(0, 0);
}

TexturePtr Fonts::RenderEmoji(const std::string& utf8, int size) {
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    ReportOnce("emoji:" + utf8,
               "fonts: emoji " + utf8 + " is not in the page's asset cache; showing a placeholder");
  }
  return Placeholder(std::max(1, size));
}

}  // namespace denim
