// The UI's behaviour as plain functions over rectangles: geometry of images, hit tests,
// slider values, the press rule of buttons and text alignment. No GL, no scene: the UI
// system calls these, and tests check them directly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Rect.h"

namespace denim {

struct UiGeomVertex {
  Vec2 pos{0, 0};  // local UI units
  Vec2 uv{0, 0};
  bool solid = false;  // covers only opaque white texels: may be drawn untextured, unblended
};

enum class ImageType : uint8_t { Simple, Sliced, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };
// Fill origins: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial 0 bottom,
// 1 right, 2 top, 3 left.

enum class TextAnchor : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// Two triangles covering `r` with the texture rectangle uvMin..uvMax.
std::vector<UiGeomVertex> SimpleGeometry(Rect r, Vec2 uvMin, Vec2 uvMax);
// Triangles covering the filled part of `r`: `amount` 0..1 (clamped), 0 gives none.
std::vector<UiGeomVertex> FilledGeometry(Rect r, Vec2 uvMin, Vec2 uvMax, FillMethod method,
                                         int origin, bool clockwise, float amount);
// Nine patches: corners keep their size (border in sprite pixels times `borderScale`, shrunk
// when the rectangle is smaller than two borders), edges and middle stretch.
// border = left, bottom, right, top.
// With `solidCentre` the middle patch's vertices are marked solid; with a `solidInset` (see
// Sprite) so are the inner parts of the edge patches.
std::vector<UiGeomVertex> SlicedGeometry(Rect r, Vec2 uvMin, Vec2 uvMax, Vec4 border,
                                         Vec2 spritePixels, float borderScale,
                                         bool solidCentre = false, Vec4 solidInset = Vec4(0));
// A rectangle that the solid quads of `v` cover whole: the largest of them, joined by those
// that continue it along x, or along y, whichever is larger. Empty when there are none.
Rect SolidCore(const std::vector<UiGeomVertex>& v);
// The largest rectangle of the sprite's aspect centred in `r`.
Rect FitAspect(Rect r, Vec2 spriteSize);
// Total area of a triangle list (for tests and sanity checks).
float TriangleArea(const std::vector<UiGeomVertex>& v);

// The screen point in the local space of an element whose local-to-screen matrix is `m`;
// false when the element is squashed flat (scale 0).
bool ScreenToLocal(const Mat4& m, Vec2 screen, Vec2& local);
bool HitsRect(const Mat4& m, Rect local, Vec2 screen);

// The value of a left-to-right slider for a local x over its rectangle.
float SliderValueAt(Rect r, float localX, float minValue, float maxValue, bool wholeNumbers);
float ClampSliderValue(float v, float minValue, float maxValue, bool wholeNumbers);

// The button rule: a press fires on the pointer's release inside the control it went down
// on. Dragging off and back on before the release still fires; releasing outside does not.
class PressTracker {
 public:
  void Down(bool inside) {
    held_ = inside;
    inside_ = inside;
  }
  void Move(bool inside) { inside_ = held_ && inside; }
  // True when the press fires.
  bool Up(bool inside) {
    const bool fire = held_ && inside;
    held_ = inside_ = false;
    return fire;
  }
  void Cancel() { held_ = inside_ = false; }
  bool held() const { return held_; }
  // Held and the pointer over it: the pressed look shows.
  bool pressedLook() const { return held_ && inside_; }

 private:
  bool held_ = false;
  bool inside_ = false;
};

// The guard against presses meant for what was there before (a double tap that would go on
// to the panel its first tap opened): a control takes a press only when the finger went down
// at least kAppearGuardSeconds after the control appeared. A finger already down when it
// appeared went down before, so it is refused too. Times on the real clock, seconds.
constexpr double kAppearGuardSeconds = 0.35;
inline bool TakesPress(double appearedAt, double downAt) {
  return downAt - appearedAt >= kAppearGuardSeconds - 1e-9;
}

// Bottom-left of a block of `size` aligned inside `r`.
Vec2 AlignIn(Rect r, Vec2 size, TextAnchor anchor);
// -1 left, 0 centre, 1 right.
int HorizontalOf(TextAnchor anchor);

}  // namespace denim
