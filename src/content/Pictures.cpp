/*
 * Draws the game's icons, shapes and denim with the painter, renders its emoji from the font, and
 * hands them out as shared sprites and one shared texture. A sprite request goes through two
 * layers: an in-process map that returns the finished sprite, and behind it the asset cache, which
 * may supply the pixels without drawing them again. Painted shapes reach the asset cache through
 * one helper, while emoji use another that can decline to store its result. Methods taking an id
 * check it before anything else, because the id then indexes fixed arrays or selects a drawing.
 * Coordinates are in pixels with y pointing up.
 */
#include "content/Pictures.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <sys/stat.h>

#include "platform/AssetCache.h"
#include "platform/ContentError.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Painter.h"

namespace denim {

namespace {
constexpr int kEmojiSize = 128;

// The id indexes this array and kStickerNames alike, so a reordering must be made in both. The
// position is also part of the cache entry name, such as "emoji_sticker0" for fire.
const char* const kStickerEmoji[] = {"\U0001F525", "\U0001F338", "\U0001F36D",
                                     "\U0001FA90", "\u2B50",     "\U0001F353"};
const char* const kStickerNames[] = {"fire", "flower", "lollipop", "planet", "star", "strawberry"};
const char* const kBurstEmoji[] = {"\U0001F60D", "\U0001F929", "\u2728",
                                   "\U0001F44F", "\U0001F525", "\U0001F4AF"};

// Made once per process, by key. A scene build may make some on another thread: the first one
// made wins, so every caller gets the same picture.
SpritePtr Cached(const std::string& key, const std::function<SpritePtr()>& make) {
  // The lock covers only the map, never the call to make, so slow drawing holds up nobody and make
  // may itself call Cached. The price is that two threads missing the same key may both draw it.
  static std::mutex mutex;
  static std::map<std::string, SpritePtr> cache;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  SpritePtr s = make();
  std::lock_guard<std::mutex> lock(mutex);
  // emplace leaves an existing entry alone, so a thread that finishes second drops its own sprite
  // and returns the one already stored. If make throws, control never gets here and the next call
  // tries again.
  return cache.emplace(key, std::move(s)).first->second;
}

TexturePtr Blank(int w, int h, const std::string& name) {
  auto t = std::make_shared<Texture>(w, h);
  // Whatever the drawing leaves untouched stays transparent, which gives each shape its cut-out
  // background.
  t->Fill(Color::Clear());
  t->name = name;
  return t;
}

// The name and the size are all that identify the picture to the asset cache, so each drawing
// needs its own name. "denim" is taken as well: Denim() uses the entry "picture_denim".
SpritePtr Drawn(const std::string& name, int w, int h, const std::function<void(Painter&)>& draw) {
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  TexturePtr t = AssetCache::GetTexture("picture_" + name, size, [&] {
    TexturePtr made = Blank(w, h, name);
    Painter p(*made);
    draw(p);
    made->Apply();
    return made;
  });
  return Sprite::FromTexture(t, name);
}

// Spells the emoji out as decimal UTF-8 bytes, which keeps the key plain ASCII. The star U+2B50 at
// size 128 gives "128|colour emoji|226|173|144".
std::string PortableEmojiKey(const char* utf8, int size) {
  std::string key = std::to_string(size) + "|colour emoji";
  for (const char* c = utf8; *c; ++c) key += "|" + std::to_string(static_cast<unsigned char>(*c));
  return key;
}

// What an emoji's pixels depend on besides the code: the font file it is drawn from. A cache
// made for the page names no file: the page has none to look at, and its emoji come from there.
std::string EmojiKey(const char* utf8, int size) {
  if (AssetCache::Keys() != CacheKeys::Build) return PortableEmojiKey(utf8, size);
  const std::string font = Fonts::EmojiFontPath();
  struct stat st {};
  // An empty key tells Emoji to skip both reading and writing the cache, since without the font's
  // size and time a stored picture could not be matched to its font.
  if (::stat(font.c_str(), &st) != 0) return {};
  // Size and modification time to the nanosecond stand in for the font's contents, so replacing
  // the font file changes the key and the emoji is rendered afresh.
  std::string key = std::to_string(size) + "|" + font + "|" + std::to_string(st.st_size) + "|" +
                    std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  for (const char* c = utf8; *c; ++c) key += "|" + std::to_string(static_cast<unsigned char>(*c));
  return key;
}

// An emoji from the font, kept in the asset cache; a placeholder (no font) is never stored.
TexturePtr Emoji(const std::string& entry, const char* utf8, int size) {
  const std::string key = EmojiKey(utf8, size);
  std::string payload;
  if (!key.empty() && AssetCache::Read(entry, key, payload)) {
    // A payload that does not decode counts as a miss: control falls through to rendering, and the
    // new picture is written under the same entry and key.
    if (TexturePtr t = AssetCache::DecodeTexture(payload)) return t;
  }
  TexturePtr t = Fonts::RenderEmoji(utf8, size);
  if (!key.empty() && t && !Fonts::IsPlaceholder(t.get())) {
    AssetCache::Write(entry, key, AssetCache::EncodeTexture(*t));
  }
  return t;
}

void CheckId(int id, int count, const char* what) {
  if (id < 0 || id >= count) {
    throw ContentError(std::string(what) + " id " + std::to_string(id) + " is outside 0.." +
                       std::to_string(count - 1));
  }
}

// Repeatable noise from 0 to 1: the same x and y give the same value on every run, so the denim
// comes out identical each time. The unsigned arithmetic wraps by design, and the low 16 bits are
// scaled by 65535. Hash(0, 0) is exactly 0.
float Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
}  // namespace

SpritePtr Pictures::Sticker(int id) {
  CheckId(id, kStickerCount, "sticker");
  // The id has passed CheckId by now, so the array lookups inside the lambda stay in range. An id
  // of 6 would already have thrown "sticker id 6 is outside 0..5".
  return Cached("sticker" + std::to_string(id), [id] {
    return Sprite::FromTexture(
        Emoji("emoji_sticker" + std::to_string(id), kStickerEmoji[id], kEmojiSize),
        std::string("sticker_") + kStickerNames[id]);
  });
}

const char* Pictures::StickerName(int id) {
  CheckId(id, kStickerCount, "sticker");
  return kStickerNames[id];
}

SpritePtr Pictures::Burst(int id) {
  CheckId(id, kBurstCount, "burst");
  return Cached("burst" + std::to_string(id), [id] {
    return Sprite::FromTexture(
        Emoji("emoji_burst" + std::to_string(id), kBurstEmoji[id], kEmojiSize),
        "burst" + std::to_string(id));
  });
}

SpritePtr Pictures::RoundedRect() {
  return Cached("rounded", [] {
    SpritePtr s = Drawn("rounded_rect", 128, 128, [](Painter& p) {
      p.RoundedRect(Rect(0, 0, 128, 128), 44, Color::White());
    });
    // The border must be larger than the corner radius of 44, so that the curves lie wholly in the
    // unstretched corners. That leaves 128 - 2 * 48 = 32 pixels in the middle to stretch. These
    // fields are set before the sprite enters the map, so other callers never see it half set up.
    s->border = {48, 48, 48, 48};
    // Inside the corners' radius (44) it is all white, and so are the edges but for their
    // anti-aliased outer texel.
    s->opaqueCentre = true;
    s->solidInset = {2, 2, 2, 2};
    return s;
  });
}

SpritePtr Pictures::Circle() {
  return Cached("circle", [] {
    return Drawn("circle", 128, 128, [](Painter& p) { p.Circle({64, 64}, 63, Color::White()); });
  });
}

SpritePtr Pictures::Ring() {
  return Cached("ring", [] {
    return Drawn("ring", 256, 256, [](Painter& p) { p.Ring({128, 128}, 126, 98, Color::White()); });
  });
}

SpritePtr Pictures::Coin() {
  return Cached("coin", [] {
    return Drawn("coin", 128, 128, [](Painter& p) {
      const Vec2 c(64, 64);
      p.Circle(c, 62, Color::Hex(0xD98E04));
      // The face has radius 55 on a disc of 62, leaving a 7 pixel darker rim. It spans y = 9 to
      // 119, which the gradient's (y - 10) / 110 maps to about 0 to 1.
      p.Fill([c](Vec2 q) { return Sdf::Circle(q, c, 55); }, Rect(0, 0, 128, 128),
             [](Vec2 q) {
               // Lighter towards the top: a soft dome.
               return Blend(Color::Hex(0xF6B318), Color::Hex(0xFFE27A), (q.y - 10) / 110);
             });
      p.Ring(c, 44, 39, Color::Hex(0xE39B0B));
      p.Polygon(StarPoints(c, 28, 12, 5), Color::Hex(0xFFF3C4));
      p.Circle({44, 92}, 7, Color(1, 1, 1, 0.55f));
    });
  });
}

SpritePtr Pictures::Heart() {
  return Cached("heart", [] {
    return Drawn("heart", 128, 128, [](Painter& p) {
      const auto pts = HeartPoints({64, 62}, 118);
      p.Fill([&pts](Vec2 q) { return Sdf::Polygon(q, pts); }, Rect(0, 0, 128, 128),
             [](Vec2 q) {
               return Blend(Color::Hex(0xE8375C), Color::Hex(0xFF7A94), (q.y - 10) / 110);
             });
      // The rectangle bounds the area to fill and must enclose the shape. The highlight spans x 28
      // to 52 and y 76 to 92, inside the rectangle's 20 to 60 and 70 to 100.
      p.Fill(
          [](Vec2 q) {
            return Sdf::Ellipse(q, {40, 84}, {12, 8});
          },
          Rect(20, 70, 40, 30), Color(1, 1, 1, 0.6f));
    });
  });
}

SpritePtr Pictures::Gear() {
  return Cached("gear", [] {
    return Drawn("gear", 128, 128, [](Painter& p) {
      const Vec2 c(64, 64);
      std::vector<Vec2> pts;
      const int teeth = 8;
      // Four points a tooth make 32 points, 11.25 degrees apart. In each group points 1 and 2 lie
      // at radius 60 and points 0 and 3 at 46, so the slopes between them form the tooth's sides.
      for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: two points out, two points in, as a trapezoid.
        const float a = glm::radians(360.0f * static_cast<float>(i) / (teeth * 4.0f));
        const float r = (i % 4 == 1 || i % 4 == 2) ? 60.0f : 46.0f;
        pts.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
      }
      // Subtracting 2 from a distance grows the outline by 2 pixels and rounds its corners, so the
      // teeth reach about 62 of the 64 available. The circle then cuts the hub hole.
      p.Fill([&](Vec2 q) { return Sdf::Subtract(Sdf::Polygon(q, pts) - 2, Sdf::Circle(q, c, 18)); },
             Rect(0, 0, 128, 128), Color::Hex(0x5B6B8C));
    });
  });
}

SpritePtr Pictures::StageIcon(int stage) {
  CheckId(stage, kStageIconCount, "stage icon");
  return Cached("stage" + std::to_string(stage), [stage] {
    return Drawn("stage" + std::to_string(stage), 128, 128, [stage](Painter& p) {
      const Color ink = Color::Hex(0x6C5CE7);
      switch (stage) {
        case 0: {  // a paint drop
          p.Fill(
              [](Vec2 q) {
                // The triangle's base corners, 31 pixels either side of the centre at y = 60, fall
                // just inside the circle, which is about 32.5 wide each way there. The tip
                // therefore joins without a step.
                return Sdf::Union(Sdf::Circle(q, {64, 50}, 34),
                                  Sdf::Polygon(q, {{33, 60}, {64, 116}, {95, 60}}));
              },
              Rect(0, 0, 128, 128), Color::Hex(0x4FA3F7));
          p.Circle({52, 44}, 8, Color(1, 1, 1, 0.6f));
          break;
        }
        case 1:
          p.Polygon(StarPoints({64, 62}, 58, 26, 5), Color::Hex(0xFFC83D));
          break;
        case 2: {  // a brush: handle, ferrule, bristles
          p.Line({96, 104}, {62, 62}, 14, Color::Hex(0xB7793F));
          p.Line({62, 62}, {52, 50}, 20, Color::Hex(0xB8C0CC));
          // Painted last so that the bristles cover the rounded end of the ferrule.
          p.Fill(
              [](Vec2 q) {
                return Sdf::Polygon(q, {{38, 52}, {54, 36}, {36, 14}, {14, 18}}) - 2;
              },
              Rect(0, 0, 128, 128), Color::Hex(0xFF6FA5));
          break;
        }
        // CheckId has limited stage to 0..3, so this branch is stage 3 alone.
        default:  // sparkles
          p.Polygon(StarPoints({56, 58}, 50, 12, 4), ink);
          p.Polygon(StarPoints({100, 100}, 22, 6, 4), ink);
          p.Polygon(StarPoints({100, 26}, 16, 5, 4), ink);
          break;
      }
    });
  });
}

SpritePtr Pictures::Check() {
  return Cached("check", [] {
    return Drawn("check", 128, 128, [](Painter& p) {
      p.Circle({64, 64}, 62, Color::Hex(0x34C38F));
      p.Polyline({{34, 66}, {56, 44}, {96, 86}}, 16, Color::White());
    });
  });
}

SpritePtr Pictures::FlipArrow() {
  return Cached("flip", [] {
    return Drawn("flip_arrow", 128, 128, [](Painter& p) {
      const Vec2 c(64, 64);
      p.Polyline(ArcPoints(c, 40, 60, 330), 14, Color::White());
      // Arrowhead at the arc's end (330 degrees), pointing along the turn.
      const float a = glm::radians(330.0f);
      // The tangent is the radial turned by 90 degrees, towards growing angles, the way the arc is
      // drawn. The arc ends near (98.6, 44.0) and the arrow's tip lands 24 pixels further on, near
      // (110.6, 64.8).
      const Vec2 radial(std::cos(a), std::sin(a)), tangent(-std::sin(a), std::cos(a));
      const Vec2 end = c + radial * 40.0f;
      p.Polygon({end + radial * 20.0f, end + tangent * 24.0f, end - radial * 20.0f},
                Color::White());
    });
  });
}

SpritePtr Pictures::Hand() {
  return Cached("hand", [] {
    return Drawn("hand", 128, 160, [](Painter& p) {
      auto shape = [](Vec2 q) {
        float d = Sdf::Segment(q, {54, 84}, {54, 146}, 11);          // pointing finger
        d = Sdf::Union(d, Sdf::Box(q, Rect(32, 14, 70, 80), 22));    // palm
        d = Sdf::Union(d, Sdf::Segment(q, {74, 80}, {76, 96}, 11));  // folded fingers
        d = Sdf::Union(d, Sdf::Segment(q, {92, 74}, {96, 88}, 10));
        d = Sdf::Union(d, Sdf::Segment(q, {36, 60}, {18, 82}, 10));  // thumb
        return d;
      };
      // The same shape grown by 4 pixels goes down first in brown; the skin painted over it leaves
      // that margin showing as an outline. Swapping the two fills would hide the skin.
      p.Fill([&](Vec2 q) { return shape(q) - 4; }, Rect(0, 0, 128, 160), Color::Hex(0x7A4B35));
      p.Fill(shape, Rect(0, 0, 128, 160), [](Vec2 q) {
        return Blend(Color::Hex(0xF5C09A), Color::Hex(0xFFE0C7), (q.y - 10) / 140);
      });
    });
  });
}

SpritePtr Pictures::Cloud() {
  return Cached("cloud", [] {
    return Drawn("cloud", 256, 192, [](Painter& p) {
      auto shape = [](Vec2 q) {
        float d = Sdf::Box(q, Rect(30, 30, 196, 70), 35);
        d = Sdf::Union(d, Sdf::Circle(q, {88, 104}, 52));
        d = Sdf::Union(d, Sdf::Circle(q, {156, 116}, 62));
        d = Sdf::Union(d, Sdf::Circle(q, {205, 82}, 40));
        d = Sdf::Union(d, Sdf::Circle(q, {50, 74}, 38));
        return d;
      };
      // A grey copy 3 pixels larger goes under the white one and remains visible as a thin rim.
      p.Fill([&](Vec2 q) { return shape(q) - 3; }, Rect(0, 0, 256, 192),
             Color(0.78f, 0.8f, 0.88f, 1));
      p.Fill(shape, Rect(0, 0, 256, 192), Color::White());
    });
  });
}

SpritePtr Pictures::JeansSilhouette() {
  return Cached("jeans", [] {
    return Drawn("jeans_silhouette", 128, 160, [](Painter& p) {
      // Clockwise from the top left of the waist; the point at (64, 104) is the crotch, which
      // splits the outline into two legs.
      const std::vector<Vec2> legs = {{26, 150}, {102, 150}, {108, 6}, {72, 6},
                                      {64, 104}, {56, 6},    {20, 6}};
      p.Fill([&](Vec2 q) { return Sdf::Polygon(q, legs) - 2; }, Rect(0, 0, 128, 160),
             Color::White());
      // Waistband and fly seam, a touch darker so the shape reads when tinted.
      const Color seam(0.72f, 0.72f, 0.76f, 1);
      p.Line({26, 136}, {102, 136}, 3, seam);
      p.Line({64, 136}, {64, 108}, 3, seam);
      // The pocket openings mirror each other about x = 64: this one runs from (28, 116) up to
      // (48, 136) on the waistband line, the other from (80, 136) to (100, 116).
      p.Polyline(ArcPoints({28, 136}, 20, -90, 0, 12), 3, seam);
      p.Polyline(ArcPoints({100, 136}, 20, 180, 270, 12), 3, seam);
    });
  });
}

TexturePtr Pictures::Denim() {
  // A function-local static is initialised once even when threads arrive together, so this needs
  // no entry in Cached, which holds sprites rather than textures.
  static TexturePtr denim = AssetCache::GetTexture("picture_denim", "512x512", [] {
    const int n = 512;
    auto t = std::make_shared<Texture>(n, n, TextureFormat::RGBA8, true);
    t->name = "denim";
    // Lets the cloth repeat where uv runs outside 0..1.
    t->clampToEdge = false;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // Twill: diagonal ridges every 6 px, threads of slightly different shade, and a weft
        // showing through every other row.
        const float ridge =
            0.5f + 0.5f * std::sin(2 * 3.14159265f * static_cast<float>(x + y) / 6.0f);
        // Integer division gives neighbouring pixels one shade: x / 2 makes strips two pixels
        // wide, and (x + y) / 6 moves on once per ridge, so the threads follow the diagonal.
        const float thread = Hash(x / 2, (x + y) / 6) * 0.10f;
        const float weft = (y % 2 == 0) ? 0.04f : 0.0f;
        const float grain = Hash(x, y) * 0.05f;
        // The darkest possible value is 0.74 - 0.05 = 0.69, which keeps the cloth light enough to
        // take a tint. Blue is raised by 2 percent for a slightly cool cast.
        const float v = 0.74f + ridge * 0.14f + thread + weft - grain;
        t->SetPixel(x, y, Color(v, v, v * 1.02f, 1));
      }
    }
    Painter p(*t);
    const Color seam(0.55f, 0.55f, 0.6f, 0.55f);
    const Color stitch = Color::Hex(0xF2C879);
    // Seams down the sides and the middle, each with a dashed stitch beside it.
    for (float sx : {4.0f, 256.0f, 508.0f}) {
      p.Line({sx, 0}, {sx, 512}, 7, seam);
      for (float off : {-12.0f, 12.0f}) {
        const float x = sx + off;
        // Drops the stitch lines that would fall off the texture, at -8 and 520. Those left are at
        // x = 16, 244, 268 and 496, so the outer seams get one line each and the middle one two.
        if (x < 0 || x > 512) continue;
        for (float y = 2; y < 512; y += 14) p.Line({x, y}, {x, y + 8}, 2.2f, stitch);
      }
    }
    // Waist seam with stitching, two front pockets (curved openings) and rivets.
    p.Line({0, 470}, {512, 470}, 8, seam);
    for (float x = 2; x < 512; x += 14) p.Line({x, 458}, {x + 8, 458}, 2.2f, stitch);
    // cx only selects the side. The left pocket is a quarter circle of radius 84 about (30, 470),
    // from (30, 386) to (114, 470), and the right one mirrors it about x = 256.
    for (float cx : {96.0f, 416.0f}) {
      const bool left = cx < 256;
      const Vec2 corner(left ? 30.0f : 482.0f, 470);
      const auto arc = ArcPoints(corner, 84, left ? -90.0f : 180.0f, left ? 0.0f : 270.0f, 24);
      p.Polyline(arc, 5, seam);
      // Stepping by two draws every other span of the arc, which makes the dashes. Scaling by 0.88
      // towards the corner puts them at radius 74, about 10 pixels inside the seam.
      for (size_t i = 0; i + 1 < arc.size(); i += 2) {
        const Vec2 in = (arc[i] - corner) * 0.88f + corner,
                   in2 = (arc[i + 1] - corner) * 0.88f + corner;
        p.Line(in, in2, 2.2f, stitch);
      }
      // 114 is 30 + 84 and 398 is 482 - 84, so each rivet sits where its pocket's arc meets the
      // waist; changing the radius means moving these too.
      const Vec2 rivet(left ? 114.0f : 398.0f, 462);
      p.Circle(rivet, 7, Color::Hex(0x9C6B30));
      p.Circle(rivet + Vec2(-1.5f, 1.5f), 3.5f, Color::Hex(0xE2B36A));
    }
    t->Apply();
    return t;
  });
  return denim;
}

}  // namespace denim
