/*
 * Reads the burst's two times once, in Start, so its instance must be registered by then, and
 * schedules the object's removal.
 */
#include "components/DestroyMeAfter.h"

#include "platform/World.h"
#include "ui/CoinsCollectSpawner.h"

namespace denim {

void DestroyMeAfter::Start() {
  const CoinsCollectSpawner& burst = *CoinsCollectSpawner::instance;
  SceneObject* self = gameObject();
  Invoke(
      "DestroyMe", [self] { Destroy(self); }, burst.TimeFlying + burst.TimeSpwaning);
}

}  // namespace denim
