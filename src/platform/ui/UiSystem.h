// The UI overlay's engine side: lays out every canvas, routes the frame's touches to buttons
// and sliders (step 2 of the frame), answers the over-UI test, builds the draw list the
// renderer draws, finds controls for the script's `press`, and traces the shown state of the
// game's named controls and panels at the end of every frame.
//
// Draw order: canvases by sortingOrder (ties: the order they were enabled), each in
// pre-order of its hierarchy, so a later sibling draws over an earlier one. A pointer hit
// goes to the topmost element in that order whose Graphic takes hits, under groups that block
// hits and are not fully transparent; the hit then goes to the nearest Button or Slider at or
// above that element.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Rect.h"
#include "platform/Ref.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiGeometry.h"

namespace denim {

class World;
class SceneObject;
class Button;
class Slider;
class Canvas;
class Graphic;
class RectTransform;

class UiSystem {
 public:
  // Hooks into the world's input and present steps and installs Input's over-UI test. The
  // system must outlive the frames it serves; once it is destroyed its hooks do nothing.
  explicit UiSystem(World& world);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The live system, or nullptr.
  static UiSystem* Current();

  // Fills `out` (cleared first) with this frame's UI triangles. Screen canvases give pixel
  // positions; camera canvases give world positions (worldSpace commands).
  void BuildDrawList(UiDrawList& out);

  // The screen pixel centre (bottom-left origin) of a shown Button or Slider with that object
  // name; nullopt when there is none, or it is hidden or under a fully transparent group.
  std::optional<Vec2> LocateControl(const std::string& name);
  // Seconds until a shown control with that name takes a press (see TakesPress): 0 once it
  // does; nullopt when there is none shown.
  std::optional<double> SecondsUntilPressable(const std::string& name);
  // The object name of every Button and Slider in the scene, shown or not, once each, in
  // creation order.
  std::vector<std::string> ControlNames() const;

  // True when a screen point is over an element that takes pointer hits.
  bool IsPointerOverUi(Vec2 screen);
  // The topmost element taking hits at a screen point, or nullptr.
  SceneObject* Raycast(Vec2 screen);
  // The element's screen rectangle (the bounds of its corners, pixels); nullopt when it is
  // not laid out (hidden, or not under a canvas).
  std::optional<Rect> ScreenRectOf(const SceneObject* object);

  // The names whose shown state the trace reports: the game's control and panel names (with
  // the numbered families JeansColorN, StickerN, PaintColorN), plus any added here.
  static void TrackVisibility(const std::string& name);
  static bool IsTrackedName(const std::string& name);

  // The frame steps (public for tests that drive them by hand).
  void ProcessInput();
  void ReportVisibility();

 private:
  struct Node;
  struct Pointer;
  struct Seen;
  struct Shown;
  struct VisitState;

  // Which of a graphic's vertices one command takes: all, all but the solid ones, only those.
  enum class Solid { With, Without, Only };
  static void Append(UiDrawList& out, const std::vector<UiGeomVertex>& local, const Mat4& m,
                     Color c, const Texture* texture, bool worldSpace, Solid solid,
                     bool underScene = false);

  void Layout();
  void Visit(SceneObject* o, const VisitState& parent, bool canvasRoot);
  int TopHit(Vec2 screen) const;
  int IndexOf(const SceneObject* o) const;
  bool HandlerAt(Vec2 screen, const SceneObject* control) const;
  void NoteShown();
  double ShownSince(const SceneObject* control) const;
  void Press(int finger, Vec2 screen);
  void Drag(Pointer& p, Vec2 screen);
  void Release(Pointer& p, Vec2 screen, bool cancelled);
  void Fire(Button* b);
  void SetSliderFrom(Slider* s, Vec2 screen);

  World& world_;
  std::shared_ptr<UiSystem*> token_;
  std::vector<Node> nodes_;
  std::vector<Pointer> pointers_;
  std::vector<Seen> seen_;
  std::vector<Shown> shown_;  // the controls taking hits, since when (real clock)
};

}  // namespace denim
