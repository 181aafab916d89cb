// A UI canvas: the root of a tree of UI elements. A screen overlay canvas draws over the 3D
// scene in pixels; a camera canvas is placed `planeDistance` in front of its camera, facing
// it and exactly filling its view, and is drawn in the world with that camera.
//
// Scale factor (UI units to pixels): the smaller of screen width / reference width and screen
// height / reference height, so the whole 1080 x 1920 reference rectangle always fits and the
// extra room of a taller or wider screen goes to the edges the HUD is anchored to. It is read
// afresh from the screen size at every use. MatchHeight uses the height ratio alone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Camera;

enum class CanvasRenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class CanvasScaleMode : uint8_t { FitInside, MatchHeight };

class Canvas : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  CanvasScaleMode scaleMode = CanvasScaleMode::FitInside;
  Vec2 referenceResolution{1080, 1920};
  int sortingOrder = 0;       // higher draws later (on top); ties keep creation order
  Ref<Camera> worldCamera;    // camera mode; none: the main camera
  float planeDistance = 100;  // camera mode, world units in front of the camera

  void OnEnable() override;
  void OnDisable() override;

  float scaleFactor() const;
  // The canvas rectangle in UI units: the screen size over the scale factor.
  Vec2 Size() const;
  // No Canvas above it in the hierarchy. A nested canvas is laid out and drawn as part of
  // the root canvas it sits in.
  bool IsRoot() const;
  // The camera a camera canvas is placed by, or nullptr (then it draws as an overlay).
  Camera* PlacementCamera() const;
  // Puts the canvas's own Transform where its mode says (screen centre, or before the camera).
  void UpdatePlacement();
  // From canvas-local UI units to screen pixels, whatever the mode.
  Mat4 CanvasToScreen() const;

  // The enabled canvases, in the order they were enabled.
  static std::vector<Canvas*> Enabled();
};

}  // namespace denim
