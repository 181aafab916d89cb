// The desktop's text and emoji: SDL2_ttf over FreeType, which draws the colour emoji font.
#include "platform/ui/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <sys/stat.h>
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Log.h"

namespace denim {

namespace {
constexpr const char* kEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
// The colour emoji font is a bitmap font with one strike; this is its size.
constexpr int kEmojiStrike = 109;

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct FontState {
  bool ttfReady = false;
  bool ttfFailed = false;
  std::string textPath = Fonts::DefaultTextFontPath();
  std::string emojiPath = kEmoji;
  std::map<std::pair<std::string, int>, TTF_Font*> open;
  std::set<std::string> reported;  // fonts whose failure was logged

  FontState() = default;
  FontState(const FontState&) = delete;
  FontState& operator=(const FontState&) = delete;
  ~FontState() {
    for (auto& [key, font] : open) {
      if (font) TTF_CloseFont(font);
    }
    if (ttfReady) TTF_Quit();
  }
};

FontState& State() {
  static FontState s;
  return s;
}

// The font engine and its open faces are shared: one caller at a time, from any thread (the
// start draws its emoji on a warm-up thread while the scene is built).
std::mutex& EngineMutex() {
  static std::mutex m;
  return m;
}

void ReportOnce(const std::string& key, const std::string& line) {
  if (State().reported.insert(key).second) Log::Error(line);
}

TTF_Font* OpenFont(const std::string& path, int size) {
  FontState& s = State();
  if (!s.ttfReady && !s.ttfFailed) {
    s.ttfReady = TTF_Init() == 0;
    s.ttfFailed = !s.ttfReady;
    if (s.ttfFailed)
      ReportOnce("ttf", std::string("fonts: cannot start the font engine: ") + TTF_GetError());
  }
  if (!s.ttfReady) return nullptr;
  const auto key = std::make_pair(path, size);
  if (auto it = s.open.find(key); it != s.open.end()) return it->second;
  TTF_Font* f = FileExists(path) ? TTF_OpenFont(path.c_str(), size) : nullptr;
  if (!f)
    ReportOnce(path, "fonts: cannot open font " + path + ": " +
                         (FileExists(path) ? TTF_GetError() : "no such file"));
  s.open[key] = f;  // a failure is remembered too, so it is tried once
  return f;
}

// An SDL surface as a texture, rows flipped so row 0 is the bottom.
TexturePtr FromSurface(SDL_Surface* surface) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return nullptr;
  auto t = std::make_shared<Texture>(rgba->w, rgba->h);
  const size_t rowBytes = t->RowBytes();
  for (int y = 0; y < rgba->h; ++y) {
    const auto* src =
        static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    std::copy(src, src + rowBytes, t->Row(rgba->h - 1 - y));
  }
  SDL_FreeSurface(rgba);
  return t;
}

// Box-filtered resample of `src` into a square of `size`, keeping its aspect, centred.
TexturePtr FitSquare(const Texture& src, int size) {
  auto out = std::make_shared<Texture>(size, size);
  out->Fill(Color::Clear());
  const float scale =
      static_cast<float>(size) / static_cast<float>(std::max(src.width(), src.height()));
  const int w = std::max(1, static_cast<int>(src.width() * scale));
  const int h = std::max(1, static_cast<int>(src.height() * scale));
  const int ox = (size - w) / 2, oy = (size - h) / 2;
  const int samples = 4;
  // Rows are independent: bands of them are made side by side (a cold start makes a dozen).
  auto rows = [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < w; ++x) {
        float acc[4] = {0, 0, 0, 0};
        for (int sy = 0; sy < samples; ++sy) {
          for (int sx = 0; sx < samples; ++sx) {
            const Vec2 uv((x + (sx + 0.5f) / samples) / w, (y + (sy + 0.5f) / samples) / h);
            const Color c = src.Sample(uv);
            // Premultiply while averaging so transparent texels don't darken the edge.
            acc[0] += c.r * c.a;
            acc[1] += c.g * c.a;
            acc[2] += c.b * c.a;
            acc[3] += c.a;
          }
        }
        const float n = samples * samples;
        const float a = acc[3] / n;
        const Color c =
            a > 0 ? Color(acc[0] / n / a, acc[1] / n / a, acc[2] / n / a, a) : Color::Clear();
        out->SetPixel(ox + x, oy + y, c);
      }
    }
  };
  const int bands = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  std::vector<std::thread> threads;
  int done = h;  // rows from here down are the threads'
  for (int b = bands - 1; b >= 1; --b) {
    try {
      threads.emplace_back(rows, h * b / bands, done);
      done = h * b / bands;
    } catch (const std::system_error&) {
      break;  // no thread to be had: the rest is made here
    }
  }
  rows(0, done);
  for (std::thread& t : threads) t.join();
  return out;
}

// The emoji at the font's own size; nullptr when it cannot be drawn (said once).
TexturePtr RawEmoji(const std::string& utf8) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  TTF_Font* font = OpenFont(State().emojiPath, kEmojiStrike);
  SDL_Surface* s =
      font ? TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
  if (!s) {
    if (font)
      ReportOnce("emoji:" + utf8, std::string("fonts: cannot render an emoji: ") + TTF_GetError());
    return nullptr;
  }
  TexturePtr raw = FromSurface(s);
  SDL_FreeSurface(s);
  return raw;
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
  TTF_Font* font = OpenFont(State().textPath, std::clamp(pixelSize, 1, 1000));
  if (!font) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = nullptr;
  if (wrapWidth > 0) {
    TTF_SetFontWrappedAlign(font, hAlign < 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : hAlign > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                               : TTF_WRAPPED_ALIGN_CENTER);
    s = TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), white, static_cast<Uint32>(wrapWidth));
  } else {
    s = TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
  }
  if (!s) {
    Log::Error(std::string("fonts: cannot render text: ") + TTF_GetError());
    return nullptr;
  }
  TexturePtr t = FromSurface(s);
  SDL_FreeSurface(s);
  if (t) t->name = "text";
  return t;
}

Vec2 Fonts::MeasureText(const std::string& utf8, int pixelSize) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  TTF_Font* font = OpenFont(State().textPath, std::clamp(pixelSize, 1, 1000));
  int w = 0, h = 0;
  if (!font || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return {0, 0};
  return {static_cast<float>(w), static_cast<float>(h)};
}

TexturePtr Fonts::RenderEmoji(const std::string& utf8, int size) {
  size = std::max(1, size);
  TexturePtr raw = RawEmoji(utf8);
  if (!raw) return Placeholder(size);
  TexturePtr t = FitSquare(*raw, size);
  t->name = "emoji";
  return t;
}

}  // namespace denim
