/*
 * Works out a UI element's size and pivot position from its parent's rectangle, then keeps the
 * Transform's local x, y matched to it. Sizes are not cached: each query climbs the parents until
 * a root canvas, a parent without a rectangle or the top ends it. SetAnchors, Stretch and SetSize
 * only write fields, so the Transform follows at the next Sync().
 */
#include "platform/RectTransform.h"

#include "platform/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace denim {

namespace {
// The size of the rectangle a transform spans for its children.
Vec2 FrameSize(const Transform* t) {
  const SceneObject* o = t->gameObject();
  if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsRoot()) return c->Size();
  if (const RectTransform* rt = o->GetComponent<RectTransform>()) return rt->Size();
  return {0, 0};
}
}  // namespace

void ParentFrame(const Transform* t, Vec2& size, Vec2& pivot) {
  size = {0, 0};
  pivot = {0.5f, 0.5f};
  const Transform* p = t ? t->Parent() : nullptr;
  if (!p) return;
  const SceneObject* o = p->gameObject();
  // A root canvas keeps the centred pivot set above, even if it also has a RectTransform.
  if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsRoot()) {
    size = c->Size();
    return;
  }
  if (const RectTransform* rt = o->GetComponent<RectTransform>()) {
    size = rt->Size();
    pivot = rt->pivot;
  }
}

Vec2 RectTransform::Size() const {
  if (const Canvas* c = GetComponent<Canvas>(); c && c->IsRoot()) return c->Size();
  const Transform* p = transform()->Parent();
  return RectSize(p ? FrameSize(p) : Vec2(0, 0));
}

Rect RectTransform::LocalRect() const {
  const Vec2 s = Size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::AnchorReference() const {
  Vec2 parentSize, parentPivot;
  ParentFrame(transform(), parentSize, parentPivot);
  // With a parent 200 wide and pivots 0.5 (parent) and 0.25 (own), anchors 0 to 1 give -100 + 50 =
  // -50.
  const Vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
  return -parentPivot * parentSize + anchor * parentSize;
}

void RectTransform::SetAnchoredPosition(Vec2 value) {
  anchoredPosition = value;
  Sync();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max, Vec2 pivotValue) {
  anchorMin = min;
  anchorMax = max;
  pivot = pivotValue;
}

void RectTransform::Stretch(Vec4 inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  // With stretched anchors the rectangle spans the parent minus the insets.
  sizeDelta = {-(inset.x + inset.z), -(inset.y + inset.w)};
  // Uses the current pivot, so set that first. Pivot 0.5 with insets left 10, right 30 gives 5 -
  // 15 = -10.
  anchoredPosition = {inset.x * (1 - pivot.x) - inset.z * pivot.x,
                      inset.y * (1 - pivot.y) - inset.w * pivot.y};
}

void RectTransform::SetSize(Vec2 size) {
  Vec2 parentSize, parentPivot;
  ParentFrame(transform(), parentSize, parentPivot);
  // Inverts RectSize for the parent's present size; with spread anchors, a later parent resize
  // still changes the element.
  sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

void RectTransform::Sync() {
  if (const Canvas* c = GetComponent<Canvas>(); c && c->IsRoot())
    return;  // the canvas places itself
  Transform* t = transform();
  const Vec2 reference = AnchorReference();
  const Vec2 local(t->localPosition.x, t->localPosition.y);
  // The first pass has no stored position to compare, so anchoredPosition wins. Later, with
  // reference 50, a local x moved from 60 to 80 reads back as 30.
  if (synced_ && anchoredPosition == syncedAnchored_ && local != syncedLocal_) {
    anchoredPosition = local - reference;  // moved through its Transform
  }
  const Vec2 placed = reference + anchoredPosition;
  t->localPosition.x = placed.x;
  t->localPosition.y = placed.y;
  syncedAnchored_ = anchoredPosition;
  syncedLocal_ = placed;
  synced_ = true;
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = LocalRect();
  const Mat4 m = transform()->LocalToWorld();
  auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
  return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
          at(r.x + r.width, r.y)};
}

}  // namespace denim
