// A stand-in for the browser until its font backend lands: text is a pale bar of about the
// size the label would take, every emoji the placeholder. It keeps the page's layout and
// controls where they belong.
#include <algorithm>
#include <mutex>

#include "platform/Log.h"
#include "platform/ui/Fonts.h"

namespace denim {

namespace {
// Sizes here come only from the code point count and the pixel size; the font paths are stored and
// handed back under a mutex, never opened. RenderText takes its bar's size from MeasureText, while
// RenderEmoji ignores its string and goes to Placeholder, whose texture name is what IsPlaceholder
// tests.
constexpr const char* kQuicksand = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
constexpr const char* kPlaceholderName = "placeholder";

struct StubState {
  std::mutex mutex;
  std::string textPath = kQuicksand;
  std::string emojiPath;
};

StubState& State() {
  static StubState s;
  return s;
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
// once but an emoji joined from several code points counts several times.
int Glyphs(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

std::string Fonts::DefaultTextFontPath() {
  return kQuicksand;
}
const std::string& Fonts::TextFontPath() {
  return State().textPath;
}
void Fonts::SetTextFontPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().textPath = path;
}
std::string Fonts::EmojiFontPath() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().emojiPath;
}
void Fonts::SetEmojiFontPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().emojiPath = path;
}

Vec2 Fonts::MeasureText(const std::string& utf8, int pixelSize) {
  if (utf8.empty() || pixelSize <= 0) return {0, 0};
  const float size = static_cast<float>(std::clamp(pixelSize, 1, 1000));
  // Ten code points at size 20 measure 110 by 25; the floor of 1 matters for a single one at size
  // 1, which would be 0.55 wide.
  return {std::max(1.0f, 0.55f * size * static_cast<float>(Glyphs(utf8))), 1.25f * size};
}

TexturePtr Fonts::RenderText(const std::string& utf8, int pixelSize, int wrapWidth, int) {
  if (utf8.empty() || pixelSize <= 0) return nullptr;
  Vec2 size = MeasureText(utf8, pixelSize);
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  if (wrapWidth > 0 && w > wrapWidth) {
    // Rounds the line count up: 110 wide wrapped at 50 gives 3 lines, so a height of 25 becomes
    // 75.
    h *= (w + wrapWidth - 1) / wrapWidth;
    w = wrapWidth;
  }
  auto t = std::make_shared<Texture>(std::max(1, w), std::max(1, h));
  t->Fill(Color::Clear());
  for (int y = h / 4; y < h - h / 4; ++y) {
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, Color(1, 1, 1, 0.6f));
  }
  t->name = "text";
  return t;
}

TexturePtr Fonts::RenderEmoji(const std::string&, int size) {
  return Placeholder(std::max(1, size));
}

TexturePtr Fonts::Placeholder(int size) {
  // At least 2, so that both checker colours appear.
  size = std::max(2, size);
  auto t = std::make_shared<Texture>(size, size);
  const int cell = std::max(1, size / 8);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool odd = ((x / cell) + (y / cell)) % 2 == 1;
      t->SetPixel(x, y, odd ? Color(1, 0, 1, 1) : Color(0.15f, 0.15f, 0.15f, 1));
    }
  }
  t->name = kPlaceholderName;
  return t;
}

bool Fonts::IsPlaceholder(const Texture* t) {
  return t && t->name == kPlaceholderName;
}

}  // namespace denim
