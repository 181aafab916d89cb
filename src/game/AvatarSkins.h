// The data asset of model variants and jeans colours. The index into `jeansColors` is the
// jeans colour id shared by the chooser buttons, the wish and the rating.
#pragma once

#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace denim {

struct AvatarData {
  SpritePtr avatarImage;  // the model's picture on the share panel
  MaterialPtr avatarMAt;  // the model's body material
};

struct JeansColors {
  Color JeansColor = Color::White();  // the wish's tint in the start area
  MaterialPtr jeansMAt;               // put on the jeans when the player picks this colour
};

struct AvatarSkins {
  std::vector<AvatarData> avatarDatas;
  std::vector<JeansColors> jeansColors;
};

using AvatarSkinsPtr = std::shared_ptr<const AvatarSkins>;

}  // namespace denim
