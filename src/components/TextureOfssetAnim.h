// Scrolls the main texture of its mesh's own material by `speed` per second (game clock). The
// offset grows without wrapping.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class MeshRenderer;

class TextureOfssetAnim : public Component {
 public:
  Vec2 speed{0, 0};  // texture offset per second
  Ref<MeshRenderer> meshRenderer;
  Vec2 currentSpeed{0, 0};  // the offset so far

  // A missing renderer is reported once, here; the frames then leave it alone.
  void Start() override;
  void Update() override;
};

}  // namespace denim
