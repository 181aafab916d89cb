// Vector math for the whole game: GLM in a left-handed frame (y up, x right, +z forward).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace denim {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, each channel 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  // From 0xRRGGBB, opaque.
  static constexpr Color Hex(unsigned rgb, float a = 1) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
  }
  Vec4 ToVec4() const { return {r, g, b, a}; }
  friend bool operator==(const Color&, const Color&) = default;
};

inline float Clamp01(float f) {
  return f < 0 ? 0 : (f > 1 ? 1 : f);
}

// a + (b - a) * f with f clamped to 0..1.
inline float Blend(float a, float b, float f) {
  return a + (b - a) * Clamp01(f);
}
inline Vec2 Blend(Vec2 a, Vec2 b, float f) {
  return a + (b - a) * Clamp01(f);
}
inline Vec3 Blend(Vec3 a, Vec3 b, float f) {
  return a + (b - a) * Clamp01(f);
}
inline Color Blend(Color a, Color b, float f) {
  f = Clamp01(f);
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
          a.a + (b.a - a.a) * f};
}

// How far a phase of `length` is at `clock`, for a blend: 1 for a length of 0 or less (a phase
// that is over before it began), never a division by zero.
inline float Fraction(float clock, float length) {
  return length > 0 ? clock / length : 1.0f;
}

// Critically damped smoothing of `current` towards `target`: reaches it in about `smoothTime`
// seconds without overshoot, no speed limit; `velocity` is kept by the caller between steps.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

// Euler angles in degrees, applied about z, then x, then y.
Quat QuatFromEuler(Vec3 degrees);
Vec3 EulerFromQuat(Quat q);

}  // namespace denim
