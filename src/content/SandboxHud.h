// The sandbox's HUD behaviour: a bar that fills over `fillSeconds` and starts again, and a
// button that counts its presses into a label ("Pressed 1", "Pressed 2", ...).
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class Image;
class Text;

class SandboxHud : public Component {
 public:
  Ref<Text> label;
  Ref<Image> bar;
  float fillSeconds = 4;  // one fill of the bar, then it empties and fills again

  void Update() override;

  // The button's press binding.
  void OnPressed();
  int Presses() const { return presses_; }

 private:
  int presses_ = 0;
};

}  // namespace denim
