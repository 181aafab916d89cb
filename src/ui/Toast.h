// A short line on the overlay that says what a press did, or why it did nothing ("Saved to
// Pictures", "No video available right now"). Each Say shows the card again, which plays the
// SpriteFlashDisappear on it from the start: the card's opacity follows that flash's colour (a
// sprite renderer that draws nothing), and the toast puts the card away once the flash has
// faded out. The toast itself sits on an object that stays shown.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class CanvasGroup;
class SceneObject;
class SpriteRenderer;
class Text;

class Toast : public Component {
 public:
  static Ref<Toast> instance;

  Ref<SceneObject> card;  // carries the group, the flash and its SpriteFlashDisappear
  Ref<Text> label;
  Ref<CanvasGroup> group;
  Ref<SpriteRenderer> flash;  // the SpriteFlashDisappear's colour

  void Awake() override;
  void LateUpdate() override;

  // Shows `text` on the registered toast, if there is one.
  static void Say(const std::string& text);
  // Puts the registered toast away at once, so a capture of the screen leaves it out.
  static void Dismiss();
  void Show(const std::string& text);
};

}  // namespace denim
