// The brush palette's selection marker: it slides under the pressed colour button.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class RectTransform;

class SelectingColorUIHolder : public Component {
 public:
  Ref<RectTransform> selectIndicator;

  // The marker's anchored x becomes `xpos`; its y stays.
  void OnColorButtonPressed(float xpos);
};

}  // namespace denim
