// A button of the sticker chooser or the jeans-colour chooser: its `id` is a sticker id or a
// jeans colour id.
#pragma once

#include "platform/Component.h"

namespace denim {

class SelectingShapeButton : public Component {
 public:
  int id = 0;

  void OnButtonPressed();
};

}  // namespace denim
