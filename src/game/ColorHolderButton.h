// One button of the brush palette: its swatch shows `buttonColor`; a press sets the paint
// colour and moves the palette's selection marker under it.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class SelectingColorUIHolder;

class ColorHolderButton : public Component {
 public:
  Color buttonColor = Color::White();
  Ref<SelectingColorUIHolder> selectingColorUIHolder;

  void Start() override;
  void OnColorButtonPressed();
};

}  // namespace denim
