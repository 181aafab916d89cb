// What the UI overlay hands the renderer each frame: coloured, textured triangles in draw
// order. Screen-space commands are in pixels (origin bottom-left) and draw over the 3D scene;
// world-space ones (a canvas placed in front of a camera) are drawn with the camera's
// view-projection after the transparent pass. The texture pointers are valid for the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Rect.h"

namespace denim {

class Texture;

struct UiVertex {
  Vec3 position{0, 0, 0};
  Vec2 uv{0, 0};
  Color color = Color::White();
};

struct UiDrawCmd {
  const Texture* texture = nullptr;  // none: plain colour
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;  // a multiple of 3
  bool worldSpace = false;
  bool opaque = false;  // every pixel covered is opaque: drawn without blending
  // Opaque, screen space, and nothing drawn before it overlaps it: the renderer may draw it
  // before the 3D scene, nearest of all, so the depth test spares the pixels it hides.
  bool underScene = false;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<UiDrawCmd> commands;
  // The largest screen rectangle (pixels) that one screen-space graphic covers with opaque
  // pixels: whatever lies under it before the UI is drawn over. Empty: none.
  Rect opaqueCover;
  void Clear() {
    vertices.clear();
    commands.clear();
    opaqueCover = Rect();
  }
};

}  // namespace denim
