#include "app/EngineSession.h"

#include <memory>

#include "platform/Heap.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace denim {

namespace {
// A UI element's world position under a screen canvas is its pivot in pixels; its canvas's
// scale factor turns the burst's UI units into pixels.
void PlaceUiParticles(const RectTransform& rect, Vec2& pixels, float& scale) {
  const Vec3 p = rect.transform()->Position();
  pixels = Vec2(p.x, p.y);
  scale = 1;
  for (const Transform* t = rect.transform(); t; t = t->Parent()) {
    if (const Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && c->IsRoot()) {
      scale = c->scaleFactor();
      return;
    }
  }
}
}  // namespace

EngineSession::EngineSession() = default;
EngineSession::~EngineSession() = default;

void EngineSession::Attach(World& world, Renderer* renderer) {
  ui_ = std::make_unique<UiSystem>(world);
  ParticleSystem::SetUiPlacement(PlaceUiParticles);
  // What a replaced scene held goes back once the driver has let go of it too: its textures
  // leave the GPU only after the frames that drew them.
  world.hooks.sceneLoaded.push_back([](int) { ReturnFreedMemoryAfterFrames(); });
  world.hooks.present.push_back([] { FramePresented(); });
  if (!renderer) return;
  renderer->Attach(world);
  UiSystem* ui = ui_.get();
  renderer->SetUiSource([ui](UiDrawList& list) { ui->BuildDrawList(list); });
}

std::optional<Vec2> EngineSession::LocateControl(const std::string& name) const {
  if (!ui_) return std::nullopt;
  return ui_->LocateControl(name);
}

std::optional<double> EngineSession::SecondsUntilPressable(const std::string& name) const {
  if (!ui_) return std::nullopt;
  return ui_->SecondsUntilPressable(name);
}

std::vector<std::string> EngineSession::ControlNames() const {
  if (!ui_) return {};
  return ui_->ControlNames();
}

}  // namespace denim
