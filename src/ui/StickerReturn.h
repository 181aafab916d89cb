// A sticker dropped off the jeans is not lost without a word: its picture flies from where it
// was dropped back to its button in the chooser and goes, with a soft "nope" and a toast.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/render/Sprite.h"

namespace denim {

class Canvas;
class Image;
class SceneObject;

class StickerReturn : public Component {
 public:
  static Ref<StickerReturn> instance;

  Ref<Image> flyer;                       // hidden between flights
  Ref<Canvas> canvas;                     // turns screen pixels into its UI units
  std::vector<SpritePtr> stickers;        // by sticker id
  std::vector<Ref<SceneObject>> buttons;  // the chooser's buttons, by sticker id
  float seconds = 0.4f;                   // of a flight

  void Awake() override;

  // `from`: screen pixels, bottom-left origin, where the sticker was let go.
  void FlyBack(int id, Vec2 from);

 private:
  Vec2 ButtonAt(int id, Vec2 otherwise) const;
  Sequence Fly(int id, Vec2 from);
};

}  // namespace denim
