/*
 * Tracks the enabled canvases and works out how UI units map to the screen. Enabling and disabling
 * edit one shared list, which Enabled() filters on each call. scaleFactor() is the common base:
 * Size(), CanvasToScreen() and UpdatePlacement() all derive from it, so a change to its rule moves
 * layout, drawing and placement together.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/SceneObject.h"

namespace denim {

namespace {
std::vector<Ref<Canvas>>& Registry() {
  static std::vector<Ref<Canvas>> canvases;
  return canvases;
}
}  // namespace

void Canvas::OnEnable() {
  auto& r = Registry();
  // Dropping any earlier entry of this canvas first means that enabling it again moves it to the
  // end instead of listing it twice; dead references go in the same pass.
  std::erase_if(r, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
  r.emplace_back(this);
}

void Canvas::OnDisable() {
  std::erase_if(Registry(), [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

std::vector<Canvas*> Canvas::Enabled() {
  std::vector<Canvas*> out;
  for (const Ref<Canvas>& c : Registry()) {
    if (Canvas* p = c.Get(); p && p->isActiveAndEnabled()) out.push_back(p);
  }
  return out;
}

float Canvas::scaleFactor() const {
  const Vec2 screen = Camera::ScreenSize();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const float byHeight = screen.y / referenceResolution.y;
  if (scaleMode == CanvasScaleMode::MatchHeight) return byHeight > 0 ? byHeight : 1;
  // With the default reference, a 1080 x 2400 screen gives ratios 1 and 1.25, so the factor is 1
  // and Size() is 1080 x 2400 units.
  const float s = std::min(screen.x / referenceResolution.x, byHeight);
  return s > 0 ? s : 1;
}

Vec2 Canvas::Size() const {
  return Camera::ScreenSize() / scaleFactor();
}

bool Canvas::IsRoot() const {
  for (const Transform* p = transform()->Parent(); p; p = p->Parent()) {
    if (p->gameObject()->GetComponent<Canvas>()) return false;
  }
  return true;
}

Camera* Canvas::PlacementCamera() const {
  if (renderMode != CanvasRenderMode::ScreenSpaceCamera) return nullptr;
  if (Camera* c = worldCamera.Get()) return c;
  return Camera::main.Get();
}

Mat4 Canvas::CanvasToScreen() const {
  const Vec2 screen = Camera::ScreenSize();
  const float s = scaleFactor();
  return glm::scale(glm::translate(Mat4(1), Vec3(screen * 0.5f, 0)), Vec3(s, s, s));
}

void Canvas::UpdatePlacement() {
  if (!IsRoot()) return;
  Transform* t = transform();
  const Camera* cam = PlacementCamera();
  if (!cam) {
    const Vec2 screen = Camera::ScreenSize();
    const float s = scaleFactor();
    t->SetPosition(Vec3(screen * 0.5f, 0));
    t->SetRotation(Quat(1, 0, 0, 0));
    t->localScale = Vec3(s, s, s);
    return;
  }
  // A plane at the given distance that fills the view: one screen pixel spans this many
  // world units there.
  const Transform* ct = cam->transform();
  const float d = planeDistance;
  // At a 60 degree field of view, distance 100 and 1920 pixels of height, the view is about 115.5
  // units high, so a pixel spans about 0.06 units.
  const float unitsPerPixel = 2 * d * std::tan(glm::radians(cam->fieldOfView) * 0.5f) /
                              std::max(1.0f, Camera::ScreenSize().y);
  const float s = scaleFactor() * unitsPerPixel;
  t->SetPosition(ct->Position() + ct->Forward() * d);
  t->SetRotation(ct->Rotation());
  t->localScale = Vec3(s, s, s);
}

}  // namespace denim
