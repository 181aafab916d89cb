// The placement of a UI element inside its parent's rectangle, in UI units (the canvas's
// reference size is 1080 x 1920; y up). Local scale and rotation come from the Transform.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace denim {

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};  // pivot's offset from the anchors' reference point
  Vec2 sizeDelta{100, 100};     // size beyond the anchors' span

  // Width and height given the parent's rectangle size.
  Vec2 RectSize(Vec2 parentSize) const { return (anchorMax - anchorMin) * parentSize + sizeDelta; }
};

}  // namespace denim
