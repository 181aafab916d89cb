#include "platform/ui/UiGeometry.h"

#include <gtest/gtest.h>

namespace denim {
namespace {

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
