/*
 * Draws small round pictures in code and hands them out as sprites. Each getter keeps its sprite
 * in a function-local static, so the drawing is asked for on the first call and later calls share
 * the result. The stage discs go through one painter and differ in colours and tick, while the
 * soft dot is computed pixel by pixel.
 */
#include "content/GameArt.h"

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
  // The radii are 78 and 68 pixels on the 160 pixel texture, so the fill drawn second leaves a 10
  // pixel rim showing.
  p.Circle(c, kSize / 2.0f - 2, rim);
  p.Circle(c, kSize / 2.0f - 12, fill);
  if (tick) {
    p.Polyline({{c.x - 32, c.y + 2}, {c.x - 8, c.y - 24}, {c.x + 36, c.y + 26}}, 16,
               Color::White());
  }
  t->name = name;
  return t;
}

SpritePtr Disc(const char* name, Color fill, Color rim, bool tick) {
  // The lambda borrows the arguments by reference, so it has to run before this function returns.
  TexturePtr t = AssetCache::GetTexture(std::string("art_") + name, std::to_string(kSize),
                                        [&] { return MakeDisc(name, fill, rim, tick); });
  return Sprite::FromTexture(t, name);
}
}  // namespace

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
                                   // Sampling at pixel centres keeps the dot symmetric: columns 31
                                   // and 32 give -1/64 and +1/64.
                                   const float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f);
                                   const float dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
                                   const float d = std::sqrt(dx * dx + dy * dy);
                                   // Squaring softens the edge: halfway out the alpha is 0.25, and
                                   // the corners, where d passes 1, clamp to 0.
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
