// The placement of a UI element inside its parent's rectangle, in UI units (the canvas's
// reference size is 1080 x 1920; y up). Local scale and rotation come from the Transform.
//
// The layout keeps the Transform's local x, y in step with the anchored position, so a UI
// element's world position under a screen canvas is its pivot in screen pixels: game code may
// move an element either way. Each layout pass (the UI's input step and the draw) reconciles
// the two: a changed anchoredPosition wins; otherwise a changed local position is read back
// into anchoredPosition. SetAnchoredPosition and SetPosition-then-Sync() apply at once.
#pragma once

#include <array>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Rect.h"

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

  // Width and height in UI units, from the parent chain up to the canvas (whose size is the
  // screen divided by its scale factor). A parent without a rectangle counts as size 0.
  Vec2 Size() const;
  // The element's rectangle in its own local space, relative to the pivot.
  Rect LocalRect() const;
  // Where the anchors put the pivot in the parent's local space, before anchoredPosition.
  Vec2 AnchorReference() const;

  // Sets anchoredPosition and the Transform's local x, y together.
  void SetAnchoredPosition(Vec2 value);
  // Anchors, pivot and size in one call; keeps the anchored position.
  void SetAnchors(Vec2 min, Vec2 max, Vec2 pivotValue);
  // Stretches over the whole parent with the given inset (left, bottom, right, top).
  void Stretch(Vec4 inset = {0, 0, 0, 0});
  // Sets sizeDelta so that the element's size is `size` with its current anchors.
  void SetSize(Vec2 size);

  // Reconciles anchoredPosition with the Transform's local position (see the file comment).
  void Sync();

  // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> GetWorldCorners() const;

 private:
  Vec2 syncedAnchored_{0, 0};
  Vec2 syncedLocal_{0, 0};
  bool synced_ = false;
};

// The rectangle frame of a transform's parent: its size in UI units and pivot. Transforms
// without a RectTransform (and the scene root) give size 0.
void ParentFrame(const Transform* t, Vec2& size, Vec2& pivot);

}  // namespace denim
