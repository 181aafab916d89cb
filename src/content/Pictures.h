// The game's pictures, made from code once per process and cached: stickers and emoji
// bursts from the colour emoji font, icons and shapes drawn with the anti-aliased painter,
// and the generated denim. Shapes meant to be tinted (rounded card, circle, ring, flip arrow,
// cloud, jeans silhouette, denim) are white or near-white; the rest carry their own colours.
// A picture that cannot be made is a visible placeholder, never a crash.
#pragma once

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace denim {

class Pictures {
 public:
  static constexpr int kStickerCount = 6;
  static constexpr int kBurstCount = 6;
  static constexpr int kStageIconCount = 4;

  // 0 fire, 1 flower, 2 lollipop, 3 planet, 4 star, 5 strawberry. Throws ContentError for an
  // id outside 0..5 (an authoring error).
  static SpritePtr Sticker(int id);
  static const char* StickerName(int id);
  // 0 heart eyes, 1 star eyes, 2 sparkles, 3 clapping hands, 4 fire, 5 hundred points.
  static SpritePtr Burst(int id);

  // White rounded rectangle, nine-sliced (border 48 px of a 128 px square).
  static SpritePtr RoundedRect();
  static SpritePtr Circle();
  static SpritePtr Ring();  // for radial fills: a 256 px ring 28 px thick
  static SpritePtr Coin();
  static SpritePtr Heart();
  static SpritePtr Gear();
  // 0 jeans colour (a drop), 1 sticker (a star), 2 painting (a brush), 3 catwalk (sparkles).
  static SpritePtr StageIcon(int stage);
  static SpritePtr Check();  // a done mark: a white tick on a green disc
  static SpritePtr FlipArrow();
  static SpritePtr Hand();
  static SpritePtr Cloud();
  static SpritePtr JeansSilhouette();
  // 512 x 512 twill with seams, stitching, pockets and rivets; light, so a colour tints it.
  static TexturePtr Denim();
};

}  // namespace denim
