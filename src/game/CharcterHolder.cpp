/*
 * Dresses the model with the drawn body material at level start and later, for the catwalk,
 * reveals its stage objects and switches its animation on.
 */
#include "game/CharcterHolder.h"

#include "components/MyObjectPool.h"
#include "platform/render/Animator.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace denim {

void CharcterHolder::ChangeBodyMat(MaterialPtr value) {
  bodyRendrer->material = std::move(value);
}

void CharcterHolder::ActivateObjcts() {
  MyObjectPool::instance->SpawnParticleFromPool(0, Vec3(0, 0.75f, 1));
  for (const Ref<SceneObject>& o : objectsToctivate) o->SetActive(true);
  animator->SetEnabled(true);
}

}  // namespace denim
