#include "components/RandomAnimatorController.h"

#include "components/RandomPick.h"
#include "platform/render/Animator.h"

namespace denim {

void RandomAnimatorController::Start() {
  auto* target = GetComponent<Animator>();
  if (!target) throw ContentError("RandomAnimatorController has no Animator");
  const AnimationClipPtr& choice =
      PickOne(runtimeAnimatorControllers, "runtimeAnimatorControllers");
  target->Play(choice);  // from its start, as a newly given controller plays
}

}  // namespace denim
