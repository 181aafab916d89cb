/*
 * Draws small interface pictures in code, with no image files read here. A getter's first call
 * asks AssetCache for the texture under an "art_" name, handing over a lambda that paints it, and
 * keeps the result in a function-local static that later calls return. The stage discs are painted
 * with Painter shapes; the rest are computed pixel by pixel, three of them through an alpha
 * function given to Shape. Callers share these textures, so a change made to one shows wherever it
 * is used.
 */
#include "content/GameArt.h"

#include <cmath>
#include <string>

#include "content/Pictures.h"
#include "content/UiBuild.h"
#include "platform/AssetCache.h"
#include "platform/ui/Painter.h"

namespace denim {

namespace {
constexpr int kSize = 160;

TexturePtr MakeDisc(const char* name, Color fill, Color rim, bool tick) {
  auto t = std::make_shared<Texture>(kSize, kSize);
  t->Fill(Color::Clear());
  Painter p(*t);
  const Vec2 c(kSize / 2.0f, kSize / 2.0f);
  // The fill covers all but the outer 10 pixels of the rim disc (radius 78 against 68), so the rim
  // must be drawn first.
  p.Circle(c, kSize / 2.0f - 2, rim);
  p.Circle(c, kSize / 2.0f - 12, fill);
  if (tick) {
    p.Polyline({{c.x - 32, c.y + 2}, {c.x - 8, c.y - 24}, {c.x + 36, c.y + 26}}, 16,
               Color::White());
  }
  t->name = name;
  return t;
}

// Neither the colours nor the tick are part of the name and size given to the cache, so each look
// needs a name of its own.
SpritePtr Disc(const char* name, Color fill, Color rim, bool tick) {
  TexturePtr t = AssetCache::GetTexture(std::string("art_") + name, std::to_string(kSize),
                                        [&] { return MakeDisc(name, fill, rim, tick); });
  return Sprite::FromTexture(t, name);
}
// A picture made pixel by pixel from `alpha` (one colour, the shape in its alpha), cached.
SpritePtr Shape(const std::string& name, int n, float (*alpha)(Vec2, float), float arg,
                Color colour = Color::White()) {
  TexturePtr t = AssetCache::GetTexture("art_" + name, std::to_string(n), [&] {
    auto tex = std::make_shared<Texture>(n, n);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // Samples at pixel centres, mapped to -1..1 with 0 in the middle: for n = 128, x = 0 gives
        // -0.992 and x = 127 gives 0.992.
        const Vec2 p((x + 0.5f) / (n / 2.0f) - 1, (y + 0.5f) / (n / 2.0f) - 1);
        // The clamp lets alpha functions overshoot: TwinkleAlpha goes below 0 outside its star and
        // reaches 2 at the centre.
        tex->SetPixel(x, y, Color(colour.r, colour.g, colour.b, Clamp01(alpha(p, arg))));
      }
    }
    tex->name = name;
    return tex;
  });
  return Sprite::FromTexture(t, name);
}

// A soft disc, fading from its middle.
float GlowAlpha(Vec2 p, float) {
  const float r = glm::length(p);
  return r < 1 ? 0.85f * (1 - r * r) : 0;
}

// Twelve rays, soft at their sides, fading towards the rim.
float RaysAlpha(Vec2 p, float) {
  const float r = glm::length(p);
  if (r > 1) return 0;
  // The cosine peaks every 30 degrees; cubing the wave narrows the rays, as its halfway value of
  // 0.5 drops to 0.125.
  const float wave = 0.5f + 0.5f * std::cos(std::atan2(p.y, p.x) * 12);
  return std::pow(wave, 3.0f) * (1 - r) * 0.9f;
}

// A four-point star of `size` (0..1 of the half width) turned by `size` radians.
float TwinkleAlpha(Vec2 p, float size) {
  const float c = std::cos(size), s = std::sin(size);
  // Taking absolute values after the turn folds the four quadrants into one, so a single formula
  // draws all four points.
  const Vec2 q(std::abs(c * p.x + s * p.y), std::abs(-s * p.x + c * p.y));
  // Zero on a curve that bends inwards between tips at distance `size` from the centre. `size` is
  // a divisor and must stay above 0.
  const float star = 1 - (std::sqrt(q.x) + std::sqrt(q.y)) / std::sqrt(size);
  const float core = 1 - glm::length(p) / (0.35f * size);
  return std::max(star * 2, core);
}
}  // namespace

SpritePtr GameArt::Rays() {
  static SpritePtr s = Shape("rays", 256, RaysAlpha, 0);
  return s;
}

SpritePtr GameArt::Glow() {
  static SpritePtr s = Shape("glow", 128, GlowAlpha, 0, Color::Hex(0xFFD98E));
  return s;
}

SpritePtr GameArt::Twinkle(int frame) {
  static SpritePtr frames[kTwinkleFrames] = {};
  // Wraps any frame number, negatives included, since % keeps the sign: -1 gives 5 and 6 gives 0.
  const int f = ((frame % kTwinkleFrames) + kTwinkleFrames) % kTwinkleFrames;
  if (!frames[f]) {
    const float size = 0.45f + 0.55f * static_cast<float>(f) / (kTwinkleFrames - 1);
    frames[f] = Shape("twinkle" + std::to_string(f), 128, TwinkleAlpha, size, Color::Hex(0xFFC857));
  }
  return frames[f];
}

TexturePtr GameArt::RunningLights() {
  static TexturePtr t = AssetCache::GetTexture("art_running_lights", "4x32", [] {
    constexpr int w = 4, h = 32;
    auto tex = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y) {
      // One bright dash a repeat, with a soft tail behind it.
      const float k = static_cast<float>(y) / h;
      // Rows 0 to 7 are full, then the tail falls to the 0.25 floor by row 18; row 12 gets about
      // 0.69.
      const float glow = k < 0.25f ? 1.0f : std::max(0.25f, 1 - (k - 0.25f) * 2.5f);
      for (int x = 0; x < w; ++x) {
        tex->SetPixel(x, y, Blend(Color::Hex(0xE7B95C), Color::Hex(0xFFFBEA), glow));
      }
    }
    tex->clampToEdge = false;  // the strip repeats it along its length
    tex->name = "running_lights";
    return tex;
  });
  return t;
}

SpritePtr GameArt::StageTodo() {
  static SpritePtr s = Disc("stage_todo", Color::Hex(0xF1E6F4), Color::Hex(0xE2D2EA), false);
  return s;
}

SpritePtr GameArt::StageIn() {
  static SpritePtr s = Disc("stage_in", ui::kAccent, Color::White(), false);
  return s;
}

SpritePtr GameArt::StageDone() {
  static SpritePtr s = Disc("stage_done", ui::kMint, Color::White(), true);
  return s;
}

SpritePtr GameArt::SoftDot() {
  static SpritePtr s = Sprite::FromTexture(
      AssetCache::GetTexture("art_soft_dot", "64",
                             [] {
                               constexpr int n = 64;
                               auto t = std::make_shared<Texture>(n, n);
                               for (int y = 0; y < n; ++y) {
                                 for (int x = 0; x < n; ++x) {
                                   const float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f);
                                   const float dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
                                   const float d = std::sqrt(dx * dx + dy * dy);
                                   // Clamped before squaring: in the corners d passes 1, and
                                   // squaring a negative value would make them visible again.
                                   const float a = Clamp01(1 - d);
                                   t->SetPixel(x, y, Color(1, 1, 1, a * a));
                                 }
                               }
                               t->name = "soft_dot";
                               return t;
                             }),
      "soft_dot");
  return s;
}

}  // namespace denim
