// A perspective camera looking along its transform's +z. The renderer adds drawing; the
// conversions between screen pixels (bottom-left origin) and the world live here.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor = Color::Hex(0xF6EEF2);
  int depth = 0;

  // The camera the scene renders through; the first enabled camera registers itself.
  static Ref<Camera> main;

  void OnEnable() override;
  void OnDisable() override;

  // Screen size in pixels, set by the window or the headless runner.
  static void SetScreenSize(int width, int height);
  static Vec2 ScreenSize();

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  // The world point at `screen.z` units along the view axis under the pixel (x, y).
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // Pixel x, y of a world point, and its depth along the view axis in z.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Ray ScreenPointToRay(Vec2 screen) const;
};

}  // namespace denim
