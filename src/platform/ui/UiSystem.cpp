/*
 * Flattens the enabled canvases into a list of nodes in draw order, then draws, hit-tests and
 * drives buttons and sliders from that list. Layout rebuilds it and Visit fills it, passing
 * matrices, opacity and the handling control down from parent to child. Drawing walks the list
 * forwards and hit tests walk it backwards, so what is drawn last is hit first. Nodes hold raw
 * pointers, so drawing, queries and the input step start with a fresh Layout. Fingers, appearance
 * times and reported visibility outlast a pass and hold objects through Ref. Input must note shown
 * controls before it handles touches.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/Input.h"
#include "platform/RectTransform.h"
#include "platform/SceneObject.h"
#include "platform/Trace.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace denim {

namespace {
// Returns a reference so that the constructor and destructor can assign the pointer; null while
// there is no system.
UiSystem*& CurrentSystem() {
  static UiSystem* current = nullptr;
  return current;
}

// Shared by the whole process: names added here stay when a UiSystem is destroyed.
std::set<std::string>& ExtraTracked() {
  static std::set<std::string> names;
  return names;
}

// Below this group opacity an element counts as invisible: it takes no hits and `press`
// cannot find it.
constexpr float kInvisible = 0.001f;

// Works on each channel, alpha included: a tint alpha of 0.6 over a colour alpha of 0.5 gives 0.3.
Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A disabled component counts as absent: a disabled Button is no handler, and hits on it go to the
// nearest control above it.
template <class T>
T* Enabled(const SceneObject* o) {
  T* c = o->GetComponent<T>();
  return c && c->enabled() ? c : nullptr;
}
}  // namespace

// What an object inherits from its ancestors. Visit works on a copy, so a change reaches the
// object and its descendants but not its siblings.
struct UiSystem::VisitState {
  Canvas* canvas = nullptr;
  Mat4 screen{1};      // local to screen pixels (hits, locating)
  Mat4 lookScreen{1};  // as drawn: with pressed buttons shrunk
  // Local to world, with the same button scaling as lookScreen; draws world-space canvases, while
  // their hits still use `screen`.
  Mat4 lookWorld{1};
  float alpha = 1;
  // When false, TopHit passes over the element and what lies behind can be hit.
  bool blocks = true;
  bool interactable = true;
  Color tint = Color::White();
  // Index in nodes_ of the nearest button or slider, the object itself included; -1 for none. It
  // means nothing after the next Layout.
  int handler = -1;
  bool worldSpace = false;
  float scale = 1;
};

// One visited object with its enabled UI components; a null pointer means missing or disabled.
struct UiSystem::Node {
  SceneObject* object = nullptr;  // valid during one pass only
  RectTransform* rect = nullptr;
  Graphic* graphic = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  VisitState state;
};

// A finger that is down. At most one of `button` and `slider` is set, and neither when the press
// reached no usable control.
struct UiSystem::Pointer {
  int finger = 0;
  double downAt = 0;  // real clock
  Ref<Button> button;
  Ref<Slider> slider;
};

// A control that can take hits, and the real time of the input step that first found it so.
struct UiSystem::Shown {
  Ref<SceneObject> control;
  double since = 0;
};

// Keeps its own copy of the name, so that hiding can still be reported once the object is gone.
struct UiSystem::Seen {
  Ref<SceneObject> object;
  std::string name;
  bool on = false;
};

// The hooks hold only a weak reference to the token, so one that runs after this system is
// destroyed does nothing instead of using a dead pointer.
UiSystem::UiSystem(World& world) : world_(world), token_(std::make_shared<UiSystem*>(this)) {
  CurrentSystem() = this;
  std::weak_ptr<UiSystem*> weak = token_;
  world_.hooks.input.push_back([weak] {
    if (auto t = weak.lock(); t && *t) (*t)->ProcessInput();
  });
  world_.hooks.present.push_back([weak] {
    if (auto t = weak.lock(); t && *t) (*t)->ReportVisibility();
  });
  Input::SetPointerOverUiTest([weak](Vec2 p) {
    auto t = weak.lock();
    return t && *t && (*t)->IsPointerOverUi(p);
  });
}

UiSystem::~UiSystem() {
  *token_ = nullptr;
  // A newer system may have taken over both the current slot and the pointer test; clearing them
  // then would cut off its input.
  if (CurrentSystem() == this) {
    CurrentSystem() = nullptr;
    Input::SetPointerOverUiTest(nullptr);
  }
}

UiSystem* UiSystem::Current() {
  return CurrentSystem();
}

// --- layout ---

void UiSystem::Layout() {
  nodes_.clear();
  std::vector<Canvas*> canvases = Canvas::Enabled();
  // Visit descends through the whole hierarchy of a root, so starting from a nested canvas as well
  // would list its objects twice.
  std::erase_if(canvases,
                [](Canvas* c) { return !c->IsRoot() || c->gameObject()->IsMarkedForDestroy(); });
  // Stable, so canvases with equal sortingOrder keep the order they were listed in, for drawing
  // and for hits.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : canvases) {
    // Comes before the matrices and the scale are read, so they belong to this pass's placement.
    c->UpdatePlacement();
    VisitState s;
    s.canvas = c;
    s.screen = s.lookScreen = c->CanvasToScreen();
    s.lookWorld = c->transform()->LocalToWorld();
    s.worldSpace = c->PlacementCamera() != nullptr;
    s.scale = c->scaleFactor();
    Visit(c->gameObject(), s, true);
  }
}

// Adds the object, then its children, so children draw over their parent. An inactive or dying
// object takes its whole subtree out of the pass.
void UiSystem::Visit(SceneObject* o, const VisitState& parent, bool canvasRoot) {
  if (!o->activeInHierarchy() || o->IsMarkedForDestroy()) return;
  VisitState s = parent;
  RectTransform* rt = o->GetComponent<RectTransform>();
  // The root's matrices from Layout already include its own transform; applying its local matrix
  // here would count it twice.
  if (!canvasRoot) {
    if (rt) rt->Sync();
    const Mat4 local = o->transform()->LocalMatrix();
    s.screen = s.screen * local;
    s.lookScreen = s.lookScreen * local;
    s.lookWorld = s.lookWorld * local;
  }
  // Groups multiply: 0.5 inside 0.5 shows at 0.25. One that ignores its parents starts again from
  // its own values, but a tint inherited from a button above remains.
  if (CanvasGroup* g = Enabled<CanvasGroup>(o)) {
    if (g->ignoreParentGroups) {
      s.alpha = g->alpha;
      s.blocks = g->blocksRaycasts;
      s.interactable = g->interactable;
    } else {
      s.alpha *= g->alpha;
      s.blocks = s.blocks && g->blocksRaycasts;
      s.interactable = s.interactable && g->interactable;
    }
  }
  Node n;
  n.object = o;
  n.rect = rt;
  n.graphic = Enabled<Graphic>(o);
  n.button = Enabled<Button>(o);
  n.slider = Enabled<Slider>(o);
  // Runs before the children are visited, so whatever it changes below the slider shows in this
  // same pass.
  if (n.slider) n.slider->UpdateVisuals();
  // A label under a fully transparent group never gets to Populate, so a direct write to its text
  // is noticed here.
  if (auto* text = dynamic_cast<Text*>(n.graphic)) text->NoteChange();
  // Greyed out wins over pressed, and pressed over the pulse. Only the look matrices are scaled: a
  // 100 pixel button shrunk to 90 still takes hits over 100, so a finger near its edge does not
  // flip between on and off.
  if (n.button) {
    if (!n.button->interactable || !s.interactable) {
      s.tint = Multiply(s.tint, Color(0.8f, 0.8f, 0.8f, 0.6f));
    } else if (n.button->press.pressedLook()) {
      const float k = n.button->pressedScale;
      s.lookScreen = glm::scale(s.lookScreen, Vec3(k, k, 1));
      s.lookWorld = glm::scale(s.lookWorld, Vec3(k, k, 1));
      const float d = n.button->pressedDarken;
      s.tint = Multiply(s.tint, Color(d, d, d, 1));
    } else if (const float k = n.button->PulseScaleAt(world_.time); k != 1) {
      s.lookScreen = glm::scale(s.lookScreen, Vec3(k, k, 1));
      s.lookWorld = glm::scale(s.lookWorld, Vec3(k, k, 1));
    }
  }
  // The size before push_back is this node's own index. Children inherit it, so a tap on a label
  // reaches its button. A greyed button is a handler too and keeps the press from a control above
  // it.
  if (n.button || n.slider) s.handler = static_cast<int>(nodes_.size());
  n.state = s;
  nodes_.push_back(n);
  // Children are walked by index: nothing in a pass changes the hierarchy.
  const Transform* t = o->transform();
  for (int i = 0; i < t->ChildCount(); ++i) Visit(t->GetChild(i)->gameObject(), s, false);
}

// --- drawing ---

namespace {
// Starts inside out, so the first point sets both corners.
struct Bounds2 {
  Vec2 lo{1e30f}, hi{-1e30f};
  void Add(Vec2 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Sharing an edge is no overlap: 0..10 and 10..20 are apart. A box without points overlaps
  // nothing.
  bool Overlaps(const Bounds2& o) const {
    return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
  }
};

// The screen bounds of a graphic's solid vertices, before they are appended.
Bounds2 SolidBounds(const std::vector<UiGeomVertex>& local, const Mat4& m) {
  Bounds2 b;
  for (const UiGeomVertex& v : local) {
    if (v.solid) b.Add(Vec2(m * Vec4(v.pos, 0, 1)));
  }
  return b;
}

// The screen rectangle a graphic's solid core covers, when its look matrix keeps rectangles
// upright (no turn, no shear); empty otherwise.
Rect ScreenCover(const std::vector<UiGeomVertex>& local, const Mat4& m) {
  if (std::abs(m[0][1]) > 1e-6f || std::abs(m[1][0]) > 1e-6f) return {};
  const Rect core = SolidCore(local);
  if (core.width <= 0 || core.height <= 0) return {};
  // A mirrored element (negative scale) swaps the corners, hence the min and max below.
  const Vec2 a(m * Vec4(core.Min(), 0, 1)), b(m * Vec4(core.Max(), 0, 1));
  const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// The bounds of the vertices appended from `first` on, already on the screen.
Bounds2 AppendedBounds(const std::vector<UiVertex>& vertices, size_t first) {
  Bounds2 b;
  for (size_t i = first; i < vertices.size(); ++i) b.Add(Vec2(vertices[i].position));
  return b;
}
}  // namespace

// Emits the nodes in order. A graphic may be appended twice: first its blended, textured part,
// then its solid patches as plain colour.
void UiSystem::BuildDrawList(UiDrawList& out) {
  out.Clear();
  Layout();
  std::vector<UiGeomVertex> local;
  std::vector<Bounds2> drawn;  // each screen-space graphic's so far
  for (const Node& n : nodes_) {
    // Hits stop below kInvisible, but drawing stops only at zero, so a very faint element may be
    // drawn and not be touchable.
    if (!n.graphic || n.state.alpha <= 0) continue;
    // Populate may return without writing, as Text does when it has no ink; the previous graphic's
    // triangles would then be drawn again.
    local.clear();
    const Texture* texture = nullptr;
    n.graphic->Populate(local, texture, n.state.scale);
    if (local.empty()) continue;
    Color c = Multiply(n.graphic->color, n.state.tint);
    c.a *= n.state.alpha;
    if (c.a <= 0) continue;
    const Mat4& m = n.state.worldSpace ? n.state.lookWorld : n.state.lookScreen;
    // A solid patch under a colour of full alpha needs neither its texels nor blending; the
    // patches of one graphic do not overlap, so drawing it after the rest changes no pixel.
    const bool split = c.a >= 1 && texture;
    const bool screen = !n.state.worldSpace;
    // Taken before both appends, so the bounds added to `drawn` at the end cover the whole
    // graphic.
    const size_t first = out.vertices.size();
    Append(out, local, m, c, texture, !screen, split ? Solid::Without : Solid::With);
    if (split) {
      // Its rim does not overlap it; what came before must not either.
      const Bounds2 solid = screen ? SolidBounds(local, m) : Bounds2{};
      // If an earlier icon lies under this panel, drawing the panel first would put the icon on
      // top, so one overlap is enough to refuse it.
      const bool under = screen && std::none_of(drawn.begin(), drawn.end(), [&](const Bounds2& b) {
                           return b.Overlaps(solid);
                         });
      Append(out, local, m, c, nullptr, !screen, Solid::Only, under);
      // Its core lies inside its solid bounds: only one whose bounds could beat the best so far
      // is looked into.
      const Rect& best = out.opaqueCover;
      const Vec2 reach = solid.hi - solid.lo;
      // Without solid vertices both extents are negative and their product is positive, so the
      // sign checks are what rejects an empty box.
      if (screen && reach.x > 0 && reach.y > 0 && reach.x * reach.y > best.width * best.height) {
        const Rect cover = ScreenCover(local, m);
        if (cover.width * cover.height > best.width * best.height) out.opaqueCover = cover;
      }
    }
    // A turned graphic counts with its upright bounding box. That may refuse an early draw
    // needlessly, but does not allow a wrong one.
    if (screen) drawn.push_back(AppendedBounds(out.vertices, first));
  }
}

// Transforms the chosen vertices and adds them as a command, or extends the last command when
// nothing about the drawing differs.
void UiSystem::Append(UiDrawList& out, const std::vector<UiGeomVertex>& local, const Mat4& m,
                      Color c, const Texture* texture, bool worldSpace, Solid solid,
                      bool underScene) {
  const auto first = static_cast<uint32_t>(out.vertices.size());
  for (const UiGeomVertex& v : local) {
    if (solid == Solid::Without && v.solid) continue;
    if (solid == Solid::Only && !v.solid) continue;
    out.vertices.push_back(UiVertex{Vec3(m * Vec4(v.pos, 0, 1)), v.uv, c});
  }
  const auto count = static_cast<uint32_t>(out.vertices.size() - first);
  // A graphic with no vertices of the wanted kind leaves no empty command behind.
  if (count == 0) return;
  const bool opaque = solid == Solid::Only;
  UiDrawCmd* last = out.commands.empty() ? nullptr : &out.commands.back();
  // The ranges must also touch: a last command of vertices 0 to 5 takes six more starting at 6 and
  // becomes one of 12. Merging only with the last command keeps the draw order.
  if (last && last->texture == texture && last->worldSpace == worldSpace &&
      last->opaque == opaque && last->underScene == underScene &&
      last->firstVertex + last->vertexCount == first) {
    last->vertexCount += count;
    return;
  }
  out.commands.push_back(UiDrawCmd{texture, first, count, worldSpace, opaque, underScene});
}

// --- hits ---

int UiSystem::TopHit(Vec2 screen) const {
  // From the end, so the topmost graphic wins. A control without a graphic is hit only through
  // graphics below it in the hierarchy.
  for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    if (!n.graphic || !n.graphic->raycastTarget || !n.rect) continue;
    if (!n.state.blocks || n.state.alpha < kInvisible) continue;
    if (HitsRect(n.state.screen, n.rect->LocalRect(), screen)) return i;
  }
  return -1;
}

// Gives -1 for an object that the last Layout did not visit, such as an inactive one.
int UiSystem::IndexOf(const SceneObject* o) const {
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].object == o) return static_cast<int>(i);
  }
  return -1;
}

// Asks what a press here would reach, so a control covered by another hit target counts as not
// under the finger.
bool UiSystem::HandlerAt(Vec2 screen, const SceneObject* control) const {
  const int hit = TopHit(screen);
  if (hit < 0) return false;
  const int h = nodes_[static_cast<size_t>(hit)].state.handler;
  return h >= 0 && nodes_[static_cast<size_t>(h)].object == control;
}

// True over any hit target, even one that belongs to no control, so a plain panel also counts as
// UI.
bool UiSystem::IsPointerOverUi(Vec2 screen) {
  Layout();
  return TopHit(screen) >= 0;
}

// Gives the object of the graphic that was hit, which may be a label and not the button that
// handles it.
SceneObject* UiSystem::Raycast(Vec2 screen) {
  Layout();
  const int hit = TopHit(screen);
  return hit < 0 ? nullptr : nodes_[static_cast<size_t>(hit)].object;
}

std::optional<Rect> UiSystem::ScreenRectOf(const SceneObject* object) {
  Layout();
  const int i = IndexOf(object);
  if (i < 0 || !nodes_[static_cast<size_t>(i)].rect) return std::nullopt;
  const Node& n = nodes_[static_cast<size_t>(i)];
  const Rect r = n.rect->LocalRect();
  // All four corners are needed, because on a turned element the lowest and highest points can be
  // any of them.
  Vec2 lo(1e30f), hi(-1e30f);
  for (Vec2 corner : {r.Min(), r.Max(), Vec2(r.x, r.y + r.height), Vec2(r.x + r.width, r.y)}) {
    const Vec2 p(n.state.screen * Vec4(corner, 0, 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// --- input ---

// A control counts as appeared from the first input step that finds it shown, not under a
// transparent group, and interactable; it appears anew after being hidden or made inert.
void UiSystem::NoteShown() {
  const double now = world_.realTime;
  // Built afresh each step: a control left out loses its time, and starts from `now` when it comes
  // back.
  std::vector<Shown> next;
  for (const Node& n : nodes_) {
    if (!n.button && !n.slider) continue;
    if (n.state.alpha < kInvisible || !n.state.blocks || !n.state.interactable) continue;
    if (n.button ? !n.button->interactable : !n.slider->interactable) continue;
    auto it = std::find_if(shown_.begin(), shown_.end(),
                           [&](const Shown& s) { return s.control.Get() == n.object; });
    next.push_back(Shown{Ref<SceneObject>(n.object), it == shown_.end() ? now : it->since});
  }
  shown_ = std::move(next);
}

// Not seen taking hits yet: as if it appeared now.
double UiSystem::ShownSince(const SceneObject* control) const {
  for (const Shown& s : shown_) {
    if (s.control.Get() == control) return s.since;
  }
  // The guard then measures no time since appearing and refuses the press.
  return world_.realTime;
}

// The order matters: Press and Release look up nodes_ and shown_, so both are brought up to date
// before any touch is handled.
void UiSystem::ProcessInput() {
  Layout();
  NoteShown();
  const std::vector<Touch> touches = Input::Touches();
  // A finger that vanished without an end (a reset) lets go of what it held.
  std::erase_if(pointers_, [&](Pointer& p) {
    const bool gone = std::none_of(touches.begin(), touches.end(),
                                   [&](const Touch& t) { return t.fingerId == p.finger; });
    // A cancelled release does not read the position, so zero will do.
    if (gone) Release(p, {0, 0}, true);
    return gone;
  });
  for (const Touch& t : touches) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(),
                           [&](const Pointer& p) { return p.finger == t.fingerId; });
    if (t.phase == TouchPhase::Began) {
      // A second start without an end: the old hold is cancelled first, or its button would stay
      // held.
      if (it != pointers_.end()) {
        Release(*it, t.position, true);
        pointers_.erase(it);
      }
      Press(t.fingerId, t.position);
      continue;
    }
    // A finger whose start was not seen here controls nothing.
    if (it == pointers_.end()) continue;
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      // Release can run onClick bindings, so the finger is off the list before they run and `it`
      // is not used afterwards.
      Pointer p = *it;
      pointers_.erase(it);
      Release(p, t.position, t.phase == TouchPhase::Canceled);
      continue;
    }
    // A resting finger comes here too, so the pressed look follows when the control moves away
    // from under it.
    Drag(*it, t.position);
  }
}

void UiSystem::Press(int finger, Vec2 screen) {
  Pointer p;
  p.finger = finger;
  // Kept for Release, which applies the appearance guard once more.
  p.downAt = world_.realTime;
  const int hit = TopHit(screen);
  const int h = hit < 0 ? -1 : nodes_[static_cast<size_t>(hit)].state.handler;
  if (h >= 0) {
    const Node& n = nodes_[static_cast<size_t>(h)];
    // On an object with both, the button takes the press while it is usable, otherwise the slider
    // may.
    const bool button = n.button && n.button->interactable && n.state.interactable;
    const bool slider = !button && n.slider && n.slider->interactable && n.state.interactable;
    // Too soon after it appeared: the finger holds nothing and the press is swallowed, not
    // passed to the scene below.
    if ((button || slider) && !TakesPress(ShownSince(n.object), p.downAt)) {
      Trace::Emit("guarded", {{"name", n.object->name}});
    } else if (button) {
      n.button->press.Down(true);
      p.button = n.button;
    } else if (slider) {
      n.slider->dragging = true;
      p.slider = n.slider;
      // The value jumps to the finger at once, before any drag.
      SetSliderFrom(n.slider, screen);
    }
  }
  // Stored even when it holds nothing, so the finger's later phases are recognised and do nothing.
  pointers_.push_back(p);
}

// A button only learns whether the finger is over it; a slider follows the finger anywhere, its
// value clamped to its range.
void UiSystem::Drag(Pointer& p, Vec2 screen) {
  if (Button* b = p.button.Get()) b->press.Move(HandlerAt(screen, b->gameObject()));
  if (Slider* s = p.slider.Get()) SetSliderFrom(s, screen);
}

void UiSystem::Release(Pointer& p, Vec2 screen, bool cancelled) {
  if (Slider* s = p.slider.Get()) {
    // A cancelled drag keeps the last value set and does not go back to the one before it.
    if (!cancelled) SetSliderFrom(s, screen);
    s->dragging = false;
  }
  Button* b = p.button.Get();
  if (!b) return;
  if (cancelled) {
    b->press.Cancel();
    return;
  }
  // Things may have changed during the hold. Down at 6.0, hidden, then shown anew at 6.5: the
  // press is older than the control's appearance, so it does not fire.
  const int i = IndexOf(b->gameObject());
  const bool usable = i >= 0 && b->interactable &&
                      nodes_[static_cast<size_t>(i)].state.interactable &&
                      TakesPress(ShownSince(b->gameObject()), p.downAt);
  const bool inside = usable && HandlerAt(screen, b->gameObject());
  // Up is called for an unusable control as well, because it also clears the held state.
  if (b->press.Up(inside)) Fire(b);
}

void UiSystem::Fire(Button* b) {
  Trace::Emit("control", {{"name", b->gameObject()->name}});
  // The same clock that Visit hands to PulseScaleAt, not the real clock of the appearance guard.
  b->pulseStartedAt = world_.time;
  Trace::Emit("pulse", {{"name", b->gameObject()->name}});
  // Loops over a copy, so a binding may add or remove bindings. Each is guarded by itself, and one
  // that throws does not stop the rest.
  for (const auto& listener : b->onClick.Listeners()) {
    world_.Guard(b, "onClick", listener);
  }
}

// Goes through the element's own axes, so a turned slider works too. With x from -100, width 200
// and range 0 to 10, a local x of 50 gives 7.5, or 8 in whole numbers. A slider not laid out or
// squashed flat keeps its value.
void UiSystem::SetSliderFrom(Slider* s, Vec2 screen) {
  const int i = IndexOf(s->gameObject());
  if (i < 0) return;
  const Node& n = nodes_[static_cast<size_t>(i)];
  Vec2 local;
  if (!n.rect || !ScreenToLocal(n.state.screen, screen, local)) return;
  const float v =
      SliderValueAt(n.rect->LocalRect(), local.x, s->minValue, s->maxValue, s->wholeNumbers);
  world_.Guard(s, "onValueChanged", [s, v] { s->SetValue(v); });
}

// --- controls for scripts ---

std::optional<Vec2> UiSystem::LocateControl(const std::string& name) {
  // Takes the first visible match in draw order and gives its centre in screen pixels, unaffected
  // by the pressed look. Being covered or greyed out does not exclude it.
  Layout();
  for (const Node& n : nodes_) {
    if (n.object->name != name || !(n.button || n.slider) || !n.rect) continue;
    if (n.state.alpha < kInvisible) continue;
    const Vec2 c = n.rect->LocalRect().Center();
    return Vec2(n.state.screen * Vec4(c, 0, 1));
  }
  return std::nullopt;
}

std::optional<double> UiSystem::SecondsUntilPressable(const std::string& name) {
  // This call also refreshes nodes_ for the loop below.
  if (!LocateControl(name)) return std::nullopt;
  for (const Node& n : nodes_) {
    if (n.object->name != name || !(n.button || n.slider)) continue;
    // Shown since 10.0 and asked at 10.1, it leaves 0.25 seconds. A control that is not taking
    // hits gives the full guard time at every call.
    const double wait = ShownSince(n.object) + kAppearGuardSeconds - world_.realTime;
    if (n.state.alpha >= kInvisible) return std::max(0.0, wait);
  }
  return std::nullopt;
}

std::vector<std::string> UiSystem::ControlNames() const {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (SceneObject* o : world_.Objects()) {
    // Searches the world's objects and not the nodes, so no Layout is needed and a disabled
    // control is named too.
    if (!o->GetComponent<Button>() && !o->GetComponent<Slider>()) continue;
    // The set only filters repeats; the names come out in the order they are first met.
    if (seen.insert(o->name).second) out.push_back(o->name);
  }
  return out;
}

// --- the visible trace ---

void UiSystem::TrackVisibility(const std::string& name) {
  // An object of this name that is already active is reported as shown at the next report.
  ExtraTracked().insert(name);
}

bool UiSystem::IsTrackedName(const std::string& name) {
  static const std::set<std::string> kNames = {"StartButton",
                                               "NextButton",
                                               "DoneButton",
                                               "FlipButton",
                                               "ReferenceImage",
                                               "SettingsButton",
                                               "SfxButton",
                                               "MusicButton",
                                               "VibrateButton",
                                               "ReloadButton",
                                               "LevelSelectionButton",
                                               "PhotoButton",
                                               "ShareButton",
                                               "NextLevelButton",
                                               "DoubleCoinsButton",
                                               "WinNextLevelButton",
                                               "WinDoubleCoinsButton",
                                               "AdCloseButton",
                                               "MediationDebuggerButton",
                                               "StartArea",
                                               "CatwalkStage",
                                               "ShareEndPanel",
                                               "WinPanel",
                                               "SettingsButtonsHolder",
                                               "AdOverlay",
                                               "BannerAd"};
  if (kNames.count(name) || ExtraTracked().count(name)) return true;
  // A family name needs digits and nothing else after it: Sticker12 is tracked, StickerA is not.
  for (const char* family : {"JeansColor", "Sticker", "PaintColor"}) {
    const std::string f = family;
    // Rules out the bare family name, since all_of is true for an empty rest.
    if (name.size() <= f.size() || name.compare(0, f.size(), f) != 0) continue;
    // The cast matters: isdigit is undefined for a negative char.
    if (std::all_of(name.begin() + static_cast<long>(f.size()), name.end(),
                    [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
      return true;
    }
  }
  return false;
}

// Emits changes only, so an object first met inactive stays silent until it is shown.
void UiSystem::ReportVisibility() {
  auto emit = [](const std::string& name, bool on) {
    Trace::Emit("visible", {{"name", name}, {"on", on}});
  };
  // Gone since the last frame: a shown one is reported hidden.
  std::erase_if(seen_, [&](const Seen& s) {
    SceneObject* o = s.object.Get();
    if (o && !o->IsMarkedForDestroy()) return false;
    if (s.on) emit(s.name, false);
    return true;
  });
  for (SceneObject* o : world_.Objects()) {
    if (!IsTrackedName(o->name)) continue;
    // Only the active state counts; an object faded out by a group is still on.
    const bool on = o->activeInHierarchy();
    // Matched by object and not by name, so two objects with one name are followed separately.
    auto it = std::find_if(seen_.begin(), seen_.end(),
                           [o](const Seen& s) { return s.object.Get() == o; });
    if (it == seen_.end()) {
      seen_.push_back(Seen{Ref<SceneObject>(o), o->name, on});
      if (on) emit(o->name, true);
    } else if (it->on != on) {
      it->on = on;
      emit(o->name, on);
    }
  }
}

}  // namespace denim
