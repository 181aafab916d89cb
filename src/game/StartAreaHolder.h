// The start area's model and thought bubble: the jeans picture tinted with the wished colour
// and the wished sticker, which this component draws and reports to the level.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace denim {

class SkinnedMeshRenderer;
class SpriteRenderer;

class StartAreaHolder : public Component {
 public:
  Ref<SkinnedMeshRenderer> modelBody;
  Ref<SkinnedMeshRenderer> modelJeans;
  Ref<SpriteRenderer> jeansColorSprites;
  std::vector<SpritePtr> denimSprites;  // one per sticker id, in id order
  Ref<SpriteRenderer> denimSprite;

  void Start() override;

  void ChangeJeansColor(Color value);
  void ChangeCharcterBody(MaterialPtr value);
  void ChangeCharcterJeans(MaterialPtr value);
};

}  // namespace denim
