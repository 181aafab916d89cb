#include "platform/ui/UiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Sprite.h"

namespace denim {
namespace {

bool Inside(Vec2 p, const UiGeomVertex* t) {
  auto side = [](Vec2 a, Vec2 b, Vec2 q) {
    return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
  };
  const float d0 = side(t[0].pos, t[1].pos, p), d1 = side(t[1].pos, t[2].pos, p),
              d2 = side(t[2].pos, t[0].pos, p);
  return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

// Every texel a bilinear read can take at a pixel centre inside a solid triangle: the four
// around the point where the triangle's texture coordinates, interpolated, land.
std::vector<std::pair<int, int>> SolidReads(const std::vector<UiGeomVertex>& v, Vec2 texels) {
  std::vector<std::pair<int, int>> reads;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const UiGeomVertex* t = &v[i];
    if (!t[0].solid) continue;
    const Vec2 lo = glm::min(glm::min(t[0].pos, t[1].pos), t[2].pos);
    const Vec2 hi = glm::max(glm::max(t[0].pos, t[1].pos), t[2].pos);
    for (float y = std::floor(lo.y) + 0.5f; y < hi.y; ++y) {
      for (float x = std::floor(lo.x) + 0.5f; x < hi.x; ++x) {
        const Vec2 p(x, y);
        if (!Inside(p, t)) continue;
        // Barycentric texture coordinates.
        const Vec2 a = t[1].pos - t[0].pos, b = t[2].pos - t[0].pos, q = p - t[0].pos;
        const float det = a.x * b.y - a.y * b.x;
        const float s = (q.x * b.y - q.y * b.x) / det, r = (a.x * q.y - a.y * q.x) / det;
        const Vec2 uv = t[0].uv + (t[1].uv - t[0].uv) * s + (t[2].uv - t[0].uv) * r;
        const Vec2 at = uv * texels - Vec2(0.5f);
        const int tx = static_cast<int>(std::floor(at.x)), ty = static_cast<int>(std::floor(at.y));
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) reads.push_back({tx + dx, ty + dy});
        }
      }
    }
  }
  return reads;
}

// Whether every point of a grid over `r`, its edges left out, lies in a solid triangle.
bool SolidAllOver(const std::vector<UiGeomVertex>& v, Rect r) {
  for (int j = 0; j <= 16; ++j) {
    for (int i = 0; i <= 16; ++i) {
      const Vec2 p(r.x + r.width * (0.01f + 0.98f * static_cast<float>(i) / 16),
                   r.y + r.height * (0.01f + 0.98f * static_cast<float>(j) / 16));
      bool in = false;
      for (size_t k = 0; k + 2 < v.size() && !in; k += 3) in = v[k].solid && Inside(p, &v[k]);
      if (!in) return false;
    }
  }
  return true;
}

float SolidArea(const std::vector<UiGeomVertex>& v) {
  std::vector<UiGeomVertex> solid;
  for (const UiGeomVertex& p : v) {
    if (p.solid) solid.push_back(p);
  }
  return TriangleArea(solid);
}

// The parts of a card drawn untextured read only texels the sprite promises are opaque
// white, whatever size it is drawn at, and the whole still covers the rectangle once.
TEST(UiGeometry, SolidPartsReadOnlyTexelsTheSpritePromisesAreWhite) {
  Sprite card;
  card.rect = {0, 0, 128, 128};
  card.border = {48, 48, 48, 48};
  card.opaqueCentre = true;
  card.solidInset = {2, 3, 2, 4};
  struct Case {
    const char* what;
    Rect r;
    float borderScale;
    float minSolid;  // of the rectangle's area
    float minCore;   // the core: far more than the middle patch alone
  };
  const Case cases[] = {
      {"a wide panel", Rect(0, 0, 1020, 250), 1, 0.85f, 0.85f},
      {"borders halved", Rect(0, 0, 300, 140), 0.5f, 0.85f, 0.65f},
      {"borders doubled", Rect(0, 0, 400, 300), 2, 0.6f, 0.45f},
      {"narrower than its borders", Rect(0, 0, 70, 200), 1, 0.45f, 0.4f},
  };
  for (const Case& c : cases) {
    const auto v = SlicedGeometry(c.r, {0, 0}, {1, 1}, card.border, card.Size(), c.borderScale,
                                  true, card.solidInset);
    const float area = c.r.width * c.r.height;
    EXPECT_NEAR(TriangleArea(v), area, area * 1e-4f) << c.what;
    for (const UiGeomVertex& p : v) {
      EXPECT_TRUE(p.pos.x >= -1e-3f && p.pos.x <= c.r.width + 1e-3f && p.pos.y >= -1e-3f &&
                  p.pos.y <= c.r.height + 1e-3f)
          << c.what;
    }
    EXPECT_GE(SolidArea(v), area * c.minSolid) << c.what;
    int broken = 0;
    for (const auto& [x, y] : SolidReads(v, card.Size()))
      broken += card.PromisesSolid(x, y) ? 0 : 1;
    EXPECT_EQ(broken, 0) << c.what;
    // The core it hands the renderer lies wholly on solid parts, and is the larger band of
    // them: the middle and the edges' solid parts either side of it.
    const Rect core = SolidCore(v);
    EXPECT_TRUE(SolidAllOver(v, core)) << c.what;
    EXPECT_GE(core.width * core.height, c.minCore * area) << c.what;
  }
  // Without an opaque middle nothing is solid, insets or not.
  const auto hollow = SlicedGeometry(Rect(0, 0, 300, 200), {0, 0}, {1, 1}, card.border, {128, 128},
                                     1, false, card.solidInset);
  EXPECT_EQ(SolidArea(hollow), 0);
  EXPECT_EQ(SolidCore(hollow), Rect());
}

TEST(UiGeometry, FilledImageCoversTheFillAmount) {
  const Rect r(-50, -25, 100, 50);
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    float area;
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0, 0},       {FillMethod::Horizontal, 0, 0.5f, 2500},
      {FillMethod::Horizontal, 1, 1, 5000},    {FillMethod::Vertical, 0, 0.5f, 2500},
      {FillMethod::Radial360, 0, 0, 0},        {FillMethod::Radial360, 0, 0.5f, 2500},
      {FillMethod::Radial360, 2, 0.25f, 1250}, {FillMethod::Radial360, 0, 1, 5000},
      {FillMethod::Horizontal, 0, 1.7f, 5000},
  };
  for (const Case& c : cases) {
    const auto v = FilledGeometry(r, {0, 0}, {1, 1}, c.method, c.origin, true, c.amount);
    EXPECT_EQ(v.size() % 3, 0u);
    EXPECT_NEAR(TriangleArea(v), c.area, 1.0f) << int(c.method) << " " << c.amount;
  }
  // Horizontal from the left at 0.5: the right edge and its texture coordinate sit mid-way.
  const auto half = FilledGeometry(r, {0, 0}, {1, 1}, FillMethod::Horizontal, 0, true, 0.5f);
  float maxX = -1e9f, maxU = 0;
  for (const auto& p : half) {
    maxX = std::max(maxX, p.pos.x);
    maxU = std::max(maxU, p.uv.x);
  }
  EXPECT_FLOAT_EQ(maxX, 0);
  EXPECT_FLOAT_EQ(maxU, 0.5f);
  // Radial from the bottom, clockwise, a quarter: the bottom-left quadrant of a square.
  const auto quarter =
      FilledGeometry(Rect(-1, -1, 2, 2), {0, 0}, {1, 1}, FillMethod::Radial360, 0, true, 0.25f);
  for (const auto& p : quarter) EXPECT_LE(p.pos.x, 1e-4f);
}

TEST(UiGeometry, SlicedKeepsCornersAndFitsSmallRects) {
  const auto v =
      SlicedGeometry(Rect(0, 0, 300, 200), {0, 0}, {1, 1}, {48, 48, 48, 48}, {128, 128}, 1);
  EXPECT_EQ(v.size(), 9u * 6u);
  EXPECT_NEAR(TriangleArea(v), 300 * 200, 0.5f);
  // A rectangle narrower than two borders shrinks them and still covers itself.
  const auto small =
      SlicedGeometry(Rect(0, 0, 60, 200), {0, 0}, {1, 1}, {48, 48, 48, 48}, {128, 128}, 1);
  EXPECT_NEAR(TriangleArea(small), 60 * 200, 0.5f);
}

TEST(UiGeometry, HitTestThroughScaleAndRotation) {
  const Rect local(-50, -50, 100, 100);
  Mat4 m = glm::translate(Mat4(1), Vec3(500, 500, 0));
  EXPECT_TRUE(HitsRect(m, local, {540, 460}));
  EXPECT_FALSE(HitsRect(m, local, {560, 500}));
  m = glm::scale(m, Vec3(2, 2, 1));
  EXPECT_TRUE(HitsRect(m, local, {590, 500}));
  m = glm::rotate(glm::translate(Mat4(1), Vec3(500, 500, 0)), glm::radians(45.0f), Vec3(0, 0, 1));
  EXPECT_FALSE(HitsRect(m, local, {545, 545}));  // the square's corner turned away
  EXPECT_TRUE(HitsRect(m, local, {500, 569}));   // its corner now points up
  EXPECT_FALSE(HitsRect(glm::scale(Mat4(1), Vec3(0, 1, 1)), local, {0, 0}));
}

TEST(UiGeometry, ButtonFiresOnlyOnReleaseInsideAfterDownOnIt) {
  PressTracker p;
  p.Down(true);
  EXPECT_TRUE(p.pressedLook());
  EXPECT_TRUE(p.Up(true));
  p.Down(true);
  p.Move(false);  // dragged off
  EXPECT_FALSE(p.pressedLook());
  EXPECT_FALSE(p.Up(false));
  p.Down(true);
  p.Move(false);
  p.Move(true);  // and back on
  EXPECT_TRUE(p.Up(true));
  p.Down(false);  // went down elsewhere
  EXPECT_FALSE(p.Up(true));
  p.Down(true);
  p.Cancel();
  EXPECT_FALSE(p.Up(true));
}

// A control ignores a press whose finger went down before it appeared or within 0.35 s of it.
TEST(UiGeometry, AControlTakesOnlyAPressBegunWellAfterItAppeared) {
  struct Case {
    double appeared, down;
    bool taken;
  };
  const Case cases[] = {
      {10, 9.5, false},    // the finger was down when it appeared
      {10, 10, false},     // down in the frame it appeared
      {10, 10.12, false},  // the second tap of a double tap
      {10, 10.34, false}, {10, 10.35, true}, {10, 10.36, true}, {0, 0.36, true}, {10, 60, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TakesPress(c.appeared, c.down), c.taken) << c.appeared << " " << c.down;
  }
}

TEST(UiGeometry, SliderValueAndAlignment) {
  const Rect r(-100, -10, 200, 20);
  EXPECT_FLOAT_EQ(SliderValueAt(r, 0, 0, 1, false), 0.5f);
  EXPECT_FLOAT_EQ(SliderValueAt(r, -500, 0, 1, false), 0);
  EXPECT_FLOAT_EQ(SliderValueAt(r, 500, 0, 10, false), 10);
  EXPECT_FLOAT_EQ(SliderValueAt(r, 33, 0, 10, true), 7);
  const Rect box(0, 0, 100, 50);
  EXPECT_EQ(AlignIn(box, {20, 10}, TextAnchor::UpperLeft), Vec2(0, 40));
  EXPECT_EQ(AlignIn(box, {20, 10}, TextAnchor::MiddleCenter), Vec2(40, 20));
  EXPECT_EQ(AlignIn(box, {20, 10}, TextAnchor::LowerRight), Vec2(80, 0));
}

}  // namespace
}  // namespace denim
