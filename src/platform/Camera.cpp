/*
 * Converts between screen pixels and the world using the transform's position and rotation, and
 * holds the screen size that all cameras share. A pixel is mapped to -1..1 across the screen,
 * scaled by half the view's extent at its depth, then rotated and moved into the world;
 * WorldToScreenPoint runs the same steps backwards. The viewport and ray conversions build on
 * ScreenToWorldPoint, so a change there reaches them too.
 */
#include "platform/Camera.h"

namespace denim {

Ref<Camera> Camera::main;

namespace {
// A local static, so it is ready even if another file's static set-up asks first. This portrait
// size holds until SetScreenSize is called.
Vec2& Screen() {
  static Vec2 size{1080, 1920};
  return size;
}
}  // namespace

void Camera::SetScreenSize(int width, int height) {
  Screen() = Vec2(static_cast<float>(width), static_cast<float>(height));
}

Vec2 Camera::ScreenSize() {
  return Screen();
}

void Camera::OnEnable() {
  if (!main) main = Ref<Camera>(this);
}

void Camera::OnDisable() {
  // Only the registered camera clears the slot; the next camera whose OnEnable runs then takes it.
  if (main.Get() == this) main = nullptr;
}

Mat4 Camera::ViewMatrix() const {
  const Transform* t = transform();
  // The transform's scale is left out, so a scaled object does not distort the view.
  const Mat4 world = glm::translate(Mat4(1), t->Position()) * glm::mat4_cast(t->Rotation());
  return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
  const Vec2 s = Screen();
  const float aspect = s.y > 0 ? s.x / s.y : 1.0f;
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

// `screen.z` is depth along the view axis, not distance from the camera. On a 1080x1920 screen
// with orthographicSize 5, pixel (1080, 960) at depth 10 gives ndc (1, 0) and local (2.8125, 0,
// 10).
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec2 s = Screen();
  const float ndcX = screen.x / s.x * 2 - 1;
  const float ndcY = screen.y / s.y * 2 - 1;
  const float aspect = s.y > 0 ? s.x / s.y : 1.0f;
  // Half the view's height at that depth.
  const float half =
      orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f) * screen.z;
  const Vec3 local(ndcX * half * aspect, ndcY * half, screen.z);
  const Transform* t = transform();
  return t->Position() + t->Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Transform* t = transform();
  const Vec3 local = glm::inverse(t->Rotation()) * (world - t->Position());
  const Vec2 s = Screen();
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float aspect = s.y > 0 ? s.x / s.y : 1.0f;
  if (orthographic) {
    const float ndcX = local.x / (orthographicSize * aspect);
    const float ndcY = local.y / orthographicSize;
    return {(ndcX + 1) * 0.5f * s.x, (ndcY + 1) * 0.5f * s.y, local.z};
  }
  // A point in the camera's own plane would divide by zero. One behind it gets a negative z and
  // mirrored x and y, so callers must check z before using the pixel.
  if (std::abs(local.z) < 1e-6f) return {0, 0, local.z};
  const float ndcX = local.x / (local.z * tanHalf * aspect);
  const float ndcY = local.y / (local.z * tanHalf);
  return {(ndcX + 1) * 0.5f * s.x, (ndcY + 1) * 0.5f * s.y, local.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const Vec2 s = Screen();
  return ScreenToWorldPoint(Vec3(viewport.x * s.x, viewport.y * s.y, viewport.z));
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  const Vec3 nearPoint = ScreenToWorldPoint(Vec3(screen, nearClipPlane));
  // A second point one unit deeper under the same pixel gives the direction, which works for both
  // projections.
  const Vec3 farPoint = ScreenToWorldPoint(Vec3(screen, nearClipPlane + 1));
  return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

}  // namespace denim
