// The seam between the renderer (what to draw, in which order) and a graphics API. The one
// real backend is GL ES 3.0 (gles_renderer.cpp); tests of logic run with none at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/ui/UiDrawList.h"

namespace denim {

struct Lighting {
  Vec3 direction{0, -0.5f, 0.8f};  // the way the light travels, normalised
  Color color = Color::White();    // times intensity
  Color ambient = Color(0.4f, 0.4f, 0.4f);
};

// Pixels, origin bottom-left.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

struct MeshDraw {
  Mat4 model{1};
  Mat4 viewProjection{1};
  const Material* material = nullptr;
  Lighting lighting;
  bool transparent = false;  // alpha blending, depth read but not written
  // The main texture lies at under about 1.4 texels a pixel where the mesh faces the camera,
  // so its mipmaps would give the full-size level there: it is read without them.
  bool textureFullSize = false;
  // A background's pixels that opaque UI covers later in the frame: left undrawn.
  PixelRect hole;
};

// Vertex-coloured, textured triangles: sprites, particles, shadows, UI.
struct TriangleBatch {
  const UiVertex* vertices = nullptr;
  uint32_t vertexCount = 0;
  const Texture* texture = nullptr;  // none: plain vertex colour
  BlendMode blend = BlendMode::Transparent;
  Mat4 transform{1};  // to clip space
  bool depthTest = false;
  bool depthWrite = false;  // with depthTest
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Binds the screen, sets the viewport to width x height pixels and clears it; with
  // `clearColour` false only its depth (opaque drawing will cover every pixel).
  virtual void BeginFrame(int width, int height, Color clear, bool clearColour) = 0;
  virtual void DrawMesh(const Mesh& mesh, const MeshDraw& draw) = 0;
  virtual void DrawTriangles(const TriangleBatch& batch) = 0;
  // Sends what changed of `texture` (its dirty rows, or all of it the first time) now, as
  // the next draw with it would.
  virtual void PrepareTexture(const Texture& texture) { (void)texture; }
  // Reads a rectangle inside the screen (bottom-left origin) as RGB8, bottom row first.
  virtual bool ReadPixels(int x, int y, int width, int height, uint8_t* rgb) = 0;
  // The scene's passes are drawn and the UI follows: where the screen asks for it, the scene's
  // edges are smoothed now, before any UI is drawn over it.
  virtual void EndScene() {}
  // Ends the frame's drawing (the swap is the window's).
  virtual void EndFrame() = 0;

  // The pipeline states (program, depth, blend, culling, texture sampling) of the first frame
  // drawn, in the form WarmUp takes; empty before that frame ends.
  virtual std::string FirstFrameStates() const { return {}; }
  // Sets each of `states` (FirstFrameStates of an earlier run) up now by drawing nothing with
  // it, so that a software rasteriser compiles its code for them here and not inside the
  // first frame. Bytes that do not make a state are skipped.
  virtual void WarmUp(std::string_view states) { (void)states; }
};

// Needs a current GL ES 3.0 context; nullptr (with one error line) when it cannot start.
std::unique_ptr<RenderBackend> CreateGlesBackend();
// The GL framebuffers that are the game's screen: by default the surface's own (0), in the
// game's pixels. A window draws the game into a framebuffer of its own at the size it shows it
// (a resized window: not the game's pixels), multisampled, and letterboxes it on presenting.
struct GlesScreen {
  unsigned framebuffer = 0;
  // The single-sample copy of a multisampled `framebuffer` that read-backs resolve into; 0:
  // `framebuffer` is read itself.
  unsigned resolved = 0;
  // Pixels of `framebuffer`; 0: as many as the frame has game pixels.
  int width = 0;
  int height = 0;
  // The scene (not the UI) filtered along its edges after it is drawn: smooth edges for a
  // copy and one pass over the screen, about half what multisampling costs a software
  // rasteriser.
  bool smoothEdges = false;
};
void SetGlesScreen(const GlesScreen& screen);

}  // namespace denim
