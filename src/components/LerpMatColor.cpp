/*
 * Starts a sequence at activation that looks up the mesh renderer, throws without one, and then
 * writes the material's colour every frame.
 */
#include "components/LerpMatColor.h"

#include "platform/ContentError.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"

namespace denim {

void LerpMatColor::OnEnable() {
  StartSequence(LerpColor());
}

Sequence LerpMatColor::LerpColor() {
  auto* renderer = GetComponent<MeshRenderer>();
  if (!renderer) throw ContentError("LerpMatColor has no MeshRenderer");
  float clock = 0;
  do {
    clock += Time::deltaTime();
    renderer->OwnMaterial().color = Blend(Color::Clear(), Color::White(), clock / 0.4f);
    co_await NextFrame{};
  } while (clock < 0.4f);
  // The fraction can pass 1 on the last step, such as 0.45 / 0.4 = 1.125, so exact white is set at
  // the end.
  renderer->OwnMaterial().color = Color::White();
}

}  // namespace denim
