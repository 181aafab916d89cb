/*
 * Paints the switches and icons from simple shapes on transparent textures and wraps each as a
 * sprite. The accessors share one helper, which asks the asset cache by name and size and supplies
 * the painting as a callback. Each accessor then keeps its sprite in a function-local static, so
 * later calls hand out the same one. Coordinates are pixels with y pointing up.
 */
#include "content/SettingsArt.h"

#include <cmath>
#include <functional>
#include <string>

#include "platform/AssetCache.h"
#include "platform/ui/Painter.h"

namespace denim {

namespace {
constexpr Color kToggleGreen = Color::Hex(0x7ED9A6);
constexpr Color kToggleGrey = Color::Hex(0xCDC6D3);
constexpr Color kKnobGreen = Color::Hex(0x3FBF83);
constexpr Color kKnobGrey = Color::Hex(0xB3AABB);
constexpr float kIcon = 128;

// Painted once and kept in the asset cache: painting them all is a start's longest warm-up.
SpritePtr Drawn(const std::string& name, int w, int h, const std::function<void(Painter&)>& draw) {
  // The size goes to the cache beside the name, as "240x128" for a pill; colours and shapes are
  // part of neither.
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  TexturePtr t = AssetCache::GetTexture("settings_" + name, size, [&] {
    auto made = std::make_shared<Texture>(w, h);
    made->Fill(Color::Clear());
    made->name = name;
    Painter p(*made);
    draw(p);
    made->Apply();
    return made;
  });
  return Sprite::FromTexture(t, name);
}

SpritePtr Pill(const char* name, Color color) {
  return Drawn(name, 240, 128, [color](Painter& p) {
    p.RoundedRect(Rect(0, 0, 240, 128), 63, color);
    // A soft inner shade along the bottom gives the track some depth.
    p.RoundedRect(Rect(6, 4, 228, 60), 30, Color(1, 1, 1, 0.12f));
  });
}

SpritePtr Knob(const char* name, bool on) {
  return Drawn(name, 128, 128, [on](Painter& p) {
    // The shadow lies 8 px lower than the disc and has a radius 4 px larger. Its top at 120 hides
    // under the disc's top at 124, while below it shows past the disc's edge at 8.
    p.Circle({64, 58}, 62, Color(0.29f, 0.2f, 0.33f, 0.18f));
    p.Circle({64, 66}, 58, Color::White());
    if (on) {
      p.Polyline({{42, 66}, {58, 50}, {88, 80}}, 12, kKnobGreen);
    } else {
      p.Line({44, 66}, {84, 66}, 12, kKnobGrey);
    }
  });
}

// The tip of an arrow on a circle of radius `r` about `c`, at `deg`, pointing anticlockwise.
std::vector<Vec2> ArrowHead(Vec2 c, float r, float deg) {
  const float a = glm::radians(deg);
  const Vec2 radial(std::cos(a), std::sin(a));
  // A quarter turn of `radial` gives the anticlockwise tangent. With centre (64, 64), radius 40
  // and 350 degrees, the tip lands near (107, 79) and the base corners near (122, 48) and (83,
  // 55).
  const Vec2 along(-radial.y, radial.x);
  const Vec2 at = c + radial * r;
  return {at + along * 22.0f, at - along * 6.0f + radial * 20.0f,
          at - along * 6.0f - radial * 20.0f};
}
}  // namespace

// A local static is initialised once even if a warm-up thread and the scene ask together: the
// second waits. If painting throws, it stays unset and the next call tries again. The other
// accessors work the same way.
SpritePtr SettingsArt::ToggleOn() {
  static SpritePtr s = Pill("toggle_on", kToggleGreen);
  return s;
}

SpritePtr SettingsArt::ToggleOff() {
  static SpritePtr s = Pill("toggle_off", kToggleGrey);
  return s;
}

SpritePtr SettingsArt::KnobOn() {
  static SpritePtr s = Knob("knob_on", true);
  return s;
}

SpritePtr SettingsArt::KnobOff() {
  static SpritePtr s = Knob("knob_off", false);
  return s;
}

SpritePtr SettingsArt::Speaker() {
  static SpritePtr s = Drawn("icon_speaker", kIcon, kIcon, [](Painter& p) {
    const Color w = Color::White();
    p.Polygon({{14, 46}, {40, 46}, {70, 18}, {70, 110}, {40, 82}, {14, 82}}, w);
    p.Polyline(ArcPoints({70, 64}, 24, -48, 48, 16), 10, w);
    p.Polyline(ArcPoints({70, 64}, 44, -50, 50, 24), 10, w);
  });
  return s;
}

SpritePtr SettingsArt::MusicNote() {
  static SpritePtr s = Drawn("icon_music", kIcon, kIcon, [](Painter& p) {
    const Color w = Color::White();
    p.Fill([](Vec2 q) { return Sdf::Ellipse(q, {36, 30}, {20, 15}); }, Rect(10, 10, 56, 42), w);
    p.Fill([](Vec2 q) { return Sdf::Ellipse(q, {92, 42}, {20, 15}); }, Rect(66, 22, 56, 42), w);
    p.Line({52, 32}, {52, 108}, 10, w);
    p.Line({108, 44}, {108, 120}, 10, w);
    // The right note is the left one moved by (56, 12), so the beam climbs the same 12 px between
    // the stems.
    p.Polygon({{47, 96}, {113, 108}, {113, 124}, {47, 112}}, w);
  });
  return s;
}

SpritePtr SettingsArt::Vibrate() {
  static SpritePtr s = Drawn("icon_vibrate", kIcon, kIcon, [](Painter& p) {
    const Color w = Color::White();
    // A phone whose screen is left open, so the tint shows through only on the body.
    p.Fill(
        [](Vec2 q) {
          // Cutting the inner box out leaves a border of 8 px at the sides, 16 below and 22 above.
          return Sdf::Subtract(Sdf::Box(q, Rect(42, 14, 44, 100), 12),
                               Sdf::Box(q, Rect(50, 30, 28, 62), 4));
        },
        Rect(40, 12, 48, 104), w);
    p.Polyline({{30, 34}, {20, 48}, {30, 64}, {20, 80}, {30, 94}}, 7, w);
    p.Polyline({{98, 34}, {108, 48}, {98, 64}, {108, 80}, {98, 94}}, 7, w);
  });
  return s;
}

SpritePtr SettingsArt::Reload() {
  static SpritePtr s = Drawn("icon_reload", kIcon, kIcon, [](Painter& p) {
    const Color w = Color::White();
    const Vec2 c(64, 64);
    // The arc runs from 80 to 350 degrees, leaving a quarter circle open for the arrow head at its
    // end to point into.
    p.Polyline(ArcPoints(c, 40, 80, 350, 48), 14, w);
    p.Polygon(ArrowHead(c, 40, 350), w);
  });
  return s;
}

SpritePtr SettingsArt::Levels() {
  static SpritePtr s = Drawn("icon_levels", kIcon, kIcon, [](Painter& p) {
    const Color w = Color::White();
    // Column is i % 2 and row i / 2, so squares start at 20 or 68: a gap of 8 and equal margins of
    // 20.
    for (int i = 0; i < 4; ++i) {
      const float x = 20 + static_cast<float>(i % 2) * 48;
      const float y = 20 + static_cast<float>(i / 2) * 48;
      p.RoundedRect(Rect(x, y, 40, 40), 10, w);
    }
  });
  return s;
}

SpritePtr SettingsArt::Close() {
  static SpritePtr s = Drawn("icon_close", kIcon, kIcon, [](Painter& p) {
    const Color w = Color::White();
    p.Line({32, 32}, {96, 96}, 16, w);
    p.Line({32, 96}, {96, 32}, 16, w);
  });
  return s;
}

}  // namespace denim
