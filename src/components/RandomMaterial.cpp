/*
 * Draws one material in Start and assigns it, throwing before the assignment if the renderer is
 * missing or the array is empty.
 */
#include "components/RandomMaterial.h"

#include "components/RandomPick.h"
#include "platform/render/MeshRenderer.h"

namespace denim {

void RandomMaterial::Start() {
  auto* target = GetComponent<MeshRenderer>();
  if (!target) throw ContentError("RandomMaterial has no MeshRenderer");
  const MaterialPtr& choice = PickOne(materials, "materials");
  target->material = choice;
}

}  // namespace denim
