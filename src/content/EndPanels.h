// The authored end of a level: the share panel (the photo frame and button, then the photo,
// likes, coins and the ways on), the win panel (the percentage ring and bar), the coin burst
// of each, and the two service managers of the scene (ads, with the mediation debugger's
// button on its own surviving canvas, and analytics).
#pragma once

#include "platform/Math.h"

namespace denim {

class Canvas;
class SceneObject;
class ScreenShareEndPanel;
class Transform;
class WinPanel;

struct EndPanelParts {
  SceneObject* share = nullptr;  // "ShareEndPanel", hidden
  SceneObject* win = nullptr;    // "WinPanel", hidden
  WinPanel* winPanel = nullptr;
};

// Under `root` (the end panels' canvas). `coinCounter` is where the coins fly to.
EndPanelParts BuildEndPanels(Transform* root, Transform* coinCounter);

// AdsManager (its settings from ads.json and the environment) and AnalyticsManager.
void BuildServiceManagers();

// The share panel's photo numbers are screen pixels: authored for the screen the scene is
// built on, so the photo lands on its frame (400 UI units up, 40 off the top) at any size.
struct PhotoNumbers {
  int crop = 40;        // cropHirhtValue
  int bottomCut = 250;  // bottomCutArea: the photo starts bottomCut + 150 px up
};
PhotoNumbers PhotoNumbersFor(Vec2 screen);
// The photo frame's size (ScreenRect, UI units).
Vec2 PhotoFrameSize();
// The size the photo shows at in the final card (UI units) on that screen: the share panel's
// holder is authored to it, so the share captures the photo alone.
Vec2 PreviewSizeFor(Vec2 screen);

}  // namespace denim
