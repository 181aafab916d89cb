// The frame's renderer: walks the scene after the frame's per-frame work (step 8), builds the
// draw plan, and hands it to the backend in passes: backgrounds (untested, farthest first),
// depth-tested opaque, then transparent sorted back to front, then UI (world-space commands,
// then screen-space), then UI-space particles. Without a backend it still builds the plan, so
// ordering is testable headless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiDrawList.h"

namespace denim {

class World;
class Camera;

// One entry of the plan.
struct DrawItem {
  enum class Kind : uint8_t { Mesh, Triangles } kind = Kind::Mesh;
  const Mesh* mesh = nullptr;
  Mat4 model{1};
  const Material* material = nullptr;
  uint32_t firstVertex = 0;  // triangles: a range of FramePlan::vertices
  uint32_t vertexCount = 0;
  const Texture* texture = nullptr;
  BlendMode blend = BlendMode::Opaque;
  float depth = 0;     // distance along the camera's view axis
  float farDepth = 0;  // meshes: that of the far side of their bounds
  // Meshes with a mipmapped main texture: its texels per screen pixel at the far side of the
  // bounds, where the surface faces the camera (0: none such).
  float texelsPerPixel = 0;
  int queue = 0;       // material render queue, then sorting order
  uint32_t order = 0;  // creation order, the last tie-break
  std::string name;    // the object's, for tests and error lines
};

struct FramePlan {
  bool hasCamera = false;
  Mat4 viewProjection{1};
  Lighting lighting;
  Color clear = Color::Black();
  // False when background meshes cover the whole view: the frame clears only depth.
  bool clearColour = true;
  std::vector<DrawItem> opaque;       // background meshes first, far to near; then near to far
  std::vector<DrawItem> transparent;  // sorted back to front
  std::vector<UiVertex> vertices;     // world-space triangles of the transparent pass
  std::vector<DrawItem> uiParticles;  // after the UI, in creation order
  std::vector<UiVertex> uiParticleVertices;  // screen pixels
};

class Renderer {
 public:
  // `backend` null: plan only (no GL).
  explicit Renderer(std::unique_ptr<RenderBackend> backend = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The live renderer (the last made), or nullptr.
  static Renderer* Current();

  // Registers on the world's render hook; safe if the renderer dies first.
  void Attach(World& world);
  // Called each frame for the UI overlay's triangles. Returns the source it replaces, so that
  // a caller can draw a frame without the UI and put it back.
  std::function<void(UiDrawList&)> SetUiSource(std::function<void(UiDrawList&)> source);
  bool HasGpu() const { return backend_ != nullptr; }
  // Uploads the changed rows of `texture` now instead of at its next draw (benchmarks, and
  // a loader that wants the cost out of the first frame).
  void PrepareTexture(const Texture& texture) {
    if (backend_) backend_->PrepareTexture(texture);
  }

  // The backend's first-frame states and a warm-up with an earlier run's (RenderBackend);
  // nothing without a backend.
  std::string FirstFrameStates() const {
    return backend_ ? backend_->FirstFrameStates() : std::string();
  }
  void WarmUp(std::string_view states) {
    if (backend_) backend_->WarmUp(states);
  }

  // Step 8: plans and draws the frame through Camera::main (a clear frame without one).
  void RenderFrame(World& world);
  const FramePlan& LastPlan() const { return plan_; }
  static void SortBackToFront(std::vector<DrawItem>& items);

  // Copies `rect` of the rendered frame into `dest` at (destX, destY); pixels outside the
  // screen or the texture are dropped (left as they were). Marks the written rows changed and
  // rebuilds mipmaps on the next upload. Meant for a sequence waiting on EndOfFrame. False
  // without a backend.
  bool ReadPixels(Texture& dest, PixelRect rect, int destX = 0, int destY = 0);
  // A new RGB8 texture of rect's size holding it (black where outside the screen).
  std::shared_ptr<Texture> ReadPixels(PixelRect rect, bool mipmaps = false);
  // The whole screen as RGB8, bottom row first.
  bool ReadScreen(std::vector<uint8_t>& rgb, int& width, int& height);

 private:
  void Plan(World& world, const Camera& camera);
  bool BackgroundCoversView(const Camera& camera);
  // The pixels of a `width` x `height` screen whose centres lie inside `r`.
  static PixelRect WholePixelsIn(Rect r, int width, int height);
  void PlanUiParticles(World& world);
  void Draw();
  // The UI commands marked to go under the scene, at the nearest depth.
  void DrawUiUnderScene(const Mat4& pixels);

  std::unique_ptr<RenderBackend> backend_;
  std::function<void(UiDrawList&)> uiSource_;
  UiDrawList ui_;
  FramePlan plan_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::shared_ptr<Texture> shadowTexture_;
  std::shared_ptr<Texture> dotTexture_;
  std::shared_ptr<Material> placeholder_;
  // The last coverage test's inputs and answer: a still camera over a still backdrop asks
  // once.
  std::string coverKey_;
  bool covered_ = false;
  Renderer* previous_ = nullptr;
};

}  // namespace denim
