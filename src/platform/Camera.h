// A perspective camera looking along its transform's +z. The renderer adds drawing; the
// conversions between screen pixels (bottom-left origin) and the world live here.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

// Extra textures a camera renders for effects; flags, combined with |.
enum DepthTextureMode : uint8_t {
  kDepthNone = 0,
  kDepth = 1,
  kDepthNormals = 2,
  kMotionVectors = 4,
};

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
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units, orthographic only
  uint8_t depthTextureMode = kDepthNone;  // no effect pass reads it yet

  // The camera the scene renders through; the first enabled camera registers itself.
  static Ref<Camera> main;

  void OnEnable() override;
  void OnDisable() override;

  // Screen size in pixels, set by the window or the headless runner.
  static void SetScreenSize(int width, int height);
  static Vec2 ScreenSize();
  int pixelWidth() const { return static_cast<int>(ScreenSize().x); }
  int pixelHeight() const { return static_cast<int>(ScreenSize().y); }

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  // The world point at `screen.z` units along the view axis under the pixel (x, y).
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // The same from a viewport point: x, y in 0..1 over the screen.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // Pixel x, y of a world point, and its depth along the view axis in z.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Ray ScreenPointToRay(Vec2 screen) const;
};

}  // namespace denim
