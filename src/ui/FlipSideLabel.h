// The small word under the flip button: "Front" while the model faces the camera, "Back" while
// she shows it her back, so a glance tells which side the player is decorating (her head is
// above the frame of the design close-up). Follows her turn as it happens.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Text;
class Transform;

class FlipSideLabel : public Component {
 public:
  Ref<Transform> model;  // unset: the level's model, found before the first frame
  Ref<Text> label;

  void Start() override;
  void LateUpdate() override;

  // "Front" when her `face` direction points within 90 degrees of `toCamera` on the floor,
  // else "Back".
  static const char* SideFor(Vec3 face, Vec3 toCamera);
};

}  // namespace denim
