#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/TriangleBvh.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace denim {

namespace {
// The slot lives inside a function so that it is set up on first use, whichever source file asks
// first. It is returned by reference because the constructor and destructor write through it.
Renderer*& CurrentSlot() {
  static Renderer* r = nullptr;
  return r;
}

// Shadows lie on the ground under everything else that blends.
constexpr int kShadowQueue = -1000;

// A white RGBA texture whose alpha falls from 1 at the centre to 0 at the rim; `hardness`
// is how far out the full alpha holds (0..1).
std::shared_ptr<Texture> MakeSoftDisc(int size, float hardness, const char* name) {
  // The last argument turns mipmaps off.
  auto t = std::make_shared<Texture>(size, size, TextureFormat::RGBA8, false);
  t->name = name;
  // `c` serves as both the centre and the radius: for size 64 it is 31.5, so the middle of each
  // edge lies at about d = 1 and the corners, at about 1.41, come out fully clear.
  const float c = (static_cast<float>(size) - 1) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c) / c;
      // A linear ramp between `hardness` and the rim: with hardness 0.2, d = 0.6 gives 1 - 0.4 /
      // 0.8 = 0.5. A hardness of 1 never reaches the division, as the two tests before it take all
      // distances.
      const float a = d >= 1 ? 0 : (d <= hardness ? 1 : 1 - (d - hardness) / (1 - hardness));
      // Smoothstep rounds off both ends of the ramp, so no ring shows where it starts or stops:
      // 0.5 stays 0.5, while 0.25 drops to about 0.16.
      t->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
    }
  }
  return t;
}

// Screen pixels per world unit at `depth` along the camera's view axis.
float PixelsPerUnit(const Camera& camera, float depth) {
  // orthographicSize is half the view's height, hence the 2. In perspective the visible height
  // grows with depth: 1000 pixels, a 90 degree field of view and depth 10 give 1000 / (2 * 10 * 1)
  // = 50. At or behind the camera the answer is 0, which callers must check before dividing by it.
  const float h = Camera::ScreenSize().y;
  if (camera.orthographic) return h / (2 * camera.orthographicSize);
  const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  return depth > 0 ? h / (2 * depth * tanHalf) : 0;
}

// A read-back into a texture it cannot fill row by row goes through bands of this size.
constexpr int kReadBandBytes = 256 * 1024;

// Mipmaps picked to the nearest level give the full-size one below this many texels a pixel.
constexpr float kFullSizeTexels = 1.41421356f;

// Zero means that no density was worked out (no mipmapped main texture), so it must not pass as a
// very low one.
bool FullSize(const DrawItem& item) {
  return item.texelsPerPixel > 0 && item.texelsPerPixel < kFullSizeTexels;
}

// Triangle items carry no material, hence the null test.
bool IsBackground(const DrawItem& item) {
  return item.material && item.material->background;
}

// Screen points whose rays must all meet a background for it to cover the view: the border,
// where a backdrop that falls short shows first, and a coarse grid inside.
std::vector<Vec2> CoverageSamples(Vec2 screen) {
  // Half a pixel in from the edges is the centre of the border pixels. Nine steps on four sides
  // give 36 points, with the corners repeated, and the inner grid adds 3 x 5 = 15.
  std::vector<Vec2> out;
  const float x0 = 0.5f, y0 = 0.5f, x1 = screen.x - 0.5f, y1 = screen.y - 0.5f;
  constexpr int kEdge = 8;
  for (int i = 0; i <= kEdge; ++i) {
    const float f = static_cast<float>(i) / kEdge;
    const float x = x0 + (x1 - x0) * f, y = y0 + (y1 - y0) * f;
    out.insert(out.end(), {{x, y0}, {x, y1}, {x0, y}, {x1, y}});
  }
  for (int i = 1; i < 4; ++i) {
    for (int j = 1; j < 6; ++j) out.push_back({screen.x * i / 4, screen.y * j / 6});
  }
  return out;
}

// Copies the raw bytes, so T must be trivially copyable. Keys built this way are compared for
// exact equality, with no tolerance for tiny float changes.
template <class T>
void AppendBytes(std::string& key, const T& value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  key.append(bytes, sizeof(T));
}

// Two triangles, a-b-c and a-c-d, share the diagonal from a to c, so the corners must be given in
// order around the quad.
void PushQuad(std::vector<UiVertex>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col) {
  const UiVertex va{a, {0, 0}, col}, vb{b, {0, 1}, col}, vc{c, {1, 1}, col}, vd{d, {1, 0}, col};
  for (const UiVertex& v : {va, vb, vc, va, vc, vd}) out.push_back(v);
}
}  // namespace

// Remembers the renderer that was current, and the destructor puts it back. This nests properly
// when renderers are destroyed in the reverse order of their making.
Renderer::Renderer(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {
  previous_ = CurrentSlot();
  CurrentSlot() = this;
  shadowTexture_ = MakeSoftDisc(64, 0.2f, "BlobShadow");
  dotTexture_ = MakeSoftDisc(32, 0.5f, "ParticleDot");
  // Stands in for a missing material: unlit magenta, so the mesh is still drawn and stands out
  // under any lighting.
  placeholder_ = std::make_shared<Material>();
  placeholder_->name = "Missing";
  placeholder_->color = Color(1, 0, 1);
  placeholder_->lit = false;
}

Renderer::~Renderer() {
  // Textures made here die before the backend, so their GPU copies are freed through it.
  shadowTexture_.reset();
  dotTexture_.reset();
  // Plan items and UI commands hold plain texture pointers, some of them to the two textures just
  // released, so both are emptied as well.
  plan_ = FramePlan();
  ui_.Clear();
  // A renderer that is no longer the current one leaves the slot alone, so a newer one stays in
  // place.
  if (CurrentSlot() == this) CurrentSlot() = previous_;
}

Renderer* Renderer::Current() {
  return CurrentSlot();
}

// The hook stays in the world after this renderer is gone. The weak pointer expires with `alive_`,
// and the hook then does nothing instead of calling through a dead `this`.
void Renderer::Attach(World& world) {
  std::weak_ptr<int> alive = alive_;
  world.hooks.render.push_back([this, alive, &world] {
    if (alive.lock()) RenderFrame(world);
  });
}

// After the swap the parameter holds the old source, which may be empty; RenderFrame checks for
// that before calling.
std::function<void(UiDrawList&)> Renderer::SetUiSource(std::function<void(UiDrawList&)> source) {
  std::swap(uiSource_, source);
  return source;
}

// Queue outranks depth: a blob shadow at queue -1000 and depth 5 is drawn before a sprite at queue
// 0 and depth 50. Items on the same plane fall back to creation order, which keeps them from
// swapping between frames.
void Renderer::SortBackToFront(std::vector<DrawItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
  });
}

// The lists are cleared and not replaced, so they keep their memory from frame to frame. The
// matrices, light and clear colour of an earlier frame may remain in the plan when there is no
// camera, so `hasCamera` has to be checked before using them. The UI source runs with or without a
// backend.
void Renderer::RenderFrame(World& world) {
  plan_.opaque.clear();
  plan_.transparent.clear();
  plan_.vertices.clear();
  plan_.uiParticles.clear();
  plan_.uiParticleVertices.clear();
  plan_.hasCamera = false;
  plan_.clearColour = true;
  Camera* camera = Camera::main.Get();
  if (camera && camera->isActiveAndEnabled()) Plan(world, *camera);
  PlanUiParticles(world);
  ui_.Clear();
  if (uiSource_) uiSource_(ui_);
  if (backend_) Draw();
}

void Renderer::Plan(World& world, const Camera& camera) {
  FramePlan& p = plan_;
  p.hasCamera = true;
  p.clear = camera.backgroundColor;
  p.viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
  const Transform* camT = camera.transform();
  const Vec3 camPos = camT->Position();
  const Vec3 camFwd = camT->Forward();
  const Vec3 camRight = camT->Right();
  const Vec3 camUp = camT->Up();
  // Signed distance along the view direction, not straight-line distance: negative behind the
  // camera, and equal for all points on a plane parallel to the screen.
  auto depthOf = [&](Vec3 w) { return glm::dot(w - camPos, camFwd); };

  if (Light* light = Light::main.Get(); light && light->isActiveAndEnabled()) {
    p.lighting.direction = glm::normalize(light->Direction());
    const float k = light->intensity;
    p.lighting.color = Color(light->color.r * k, light->color.g * k, light->color.b * k);
  } else {
    // With no active main light a fixed one takes its place; ambient comes from Light in both
    // cases.
    p.lighting.direction = glm::normalize(Vec3(-0.3f, -0.6f, 0.75f));
    p.lighting.color = Color(0.85f, 0.82f, 0.78f);
  }
  p.lighting.ambient = Light::ambient;

  // One counter runs through meshes and triangles alike, so ties between the two kinds in the
  // transparent list also resolve in scene order.
  uint32_t order = 0;
  // Requires a mesh; the callers filter out null and empty ones. Blend mode decides which list the
  // item joins, and its sorting depth is that of the bounds' centre, not the object's origin.
  auto addMesh = [&](const Mesh* mesh, const Transform* t, const Material* m, SceneObject* o) {
    DrawItem item;
    item.kind = DrawItem::Kind::Mesh;
    item.mesh = mesh;
    item.model = t->LocalToWorld();
    item.material = m ? m : placeholder_.get();
    item.blend = item.material->blend;
    item.queue = item.material->renderQueue;
    const Bounds bounds = mesh->ComputeBounds();
    item.depth = depthOf(Vec3(item.model * Vec4(bounds.Center(), 1)));
    // The bounds' half extent along the view axis, for where their far side lies.
    const Vec3 half = (bounds.max - bounds.min) * 0.5f;
    float reach = 0;
    // Each model column is a local axis with its rotation and scale, so the absolute projections
    // add up to the box's extent along the view. Half extents (1, 2, 3) viewed straight along z
    // reach 3, and a centre at depth 10 gives a far side at 13.
    for (int i = 0; i < 3; ++i) reach += std::abs(glm::dot(Vec3(item.model[i]) * half[i], camFwd));
    item.farDepth = item.depth + reach;
    const Texture* tex = item.material->mainTexture.get();
    if (tex && tex->mipmaps()) {
      const Vec2 st = glm::abs(item.material->mainTextureScale);
      // The model's scale, for local units to world units.
      const float scale = std::cbrt(std::abs(glm::determinant(glm::mat3(item.model))));
      // The larger texture side and tiling are taken, which errs towards keeping mipmaps. A 512
      // square texture, tiling 1, density 0.5 and scale 2 give 128 texels a unit; at 100 pixels a
      // unit that is 1.28, under the full-size limit. A model flattened to zero volume has scale
      // 0, and the floor keeps the division finite.
      const float texelsPerUnit = static_cast<float>(std::max(tex->width(), tex->height())) *
                                  std::max(st.x, st.y) * mesh->UvDensity() / std::max(scale, 1e-6f);
      const float pixelsPerUnit = PixelsPerUnit(camera, item.farDepth);
      // A far side at or behind the camera has no pixel size; the huge value keeps mipmaps on.
      item.texelsPerPixel = pixelsPerUnit > 0 ? texelsPerUnit / pixelsPerUnit : 1e9f;
    }
    item.order = order++;
    item.name = o->name;
    (item.blend == BlendMode::Opaque ? p.opaque : p.transparent).push_back(std::move(item));
  };
  // The caller must already have appended its vertices from `first` to the end of the array. An
  // offset is stored because later appends may move the array. An empty range adds no item and
  // uses up no order number.
  auto addTriangles = [&](size_t first, const Texture* tex, BlendMode blend, int queue, float depth,
                          SceneObject* o) {
    DrawItem item;
    item.kind = DrawItem::Kind::Triangles;
    item.firstVertex = static_cast<uint32_t>(first);
    item.vertexCount = static_cast<uint32_t>(p.vertices.size() - first);
    if (item.vertexCount == 0) return;
    item.texture = tex;
    item.blend = blend;
    item.queue = queue;
    item.depth = depth;
    item.order = order++;
    item.name = o->name;
    p.transparent.push_back(std::move(item));
  };

  for (SceneObject* o : world.Objects()) {
    if (!o->activeInHierarchy() || o->IsMarkedForDestroy()) continue;
    for (const auto& c : o->Components()) {
      if (!c->isActiveAndEnabled()) continue;
      Component* comp = c.get();
      if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
        if (mr->mesh && !mr->mesh->indices.empty())
          addMesh(mr->mesh.get(), o->transform(), mr->material.get(), o);
      } else if (auto* smr = dynamic_cast<SkinnedMeshRenderer*>(comp)) {
        if (const Mesh* m = smr->SkinnedForFrame(world.frameCount); m && !m->indices.empty()) {
          addMesh(m, o->transform(), smr->material.get(), o);
        }
      } else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) {
        UiVertex quad[6];
        // A true result has to mean that the sprite is set, since its texture is read below
        // without a check.
        if (!sr->BuildQuad(quad)) continue;
        const size_t first = p.vertices.size();
        p.vertices.insert(p.vertices.end(), quad, quad + 6);
        // The sorting order goes in as the queue, so it competes directly with the render queues
        // of transparent meshes and with the shadows' -1000, ahead of any depth.
        addTriangles(first, sr->sprite->texture.get(), BlendMode::Transparent, sr->sortingOrder,
                     depthOf(o->transform()->Position()), o);
      } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
        if (ps->InUiSpace()) continue;  // drawn after the UI
        const size_t first = p.vertices.size();
        // The camera's right and up axes turn the quads towards the viewer. The whole system is
        // one item, sorted by its object's position and not particle by particle.
        ps->AppendQuads(p.vertices, camRight, camUp);
        const Texture* tex = ps->texture ? ps->texture.get() : dotTexture_.get();
        addTriangles(first, tex, ps->additive ? BlendMode::Additive : BlendMode::Transparent, 0,
                     depthOf(o->transform()->Position()), o);
      } else if (auto* bs = dynamic_cast<BlobShadow*>(comp)) {
        // Only x and z follow the object; the height comes from groundHeight, so the shadow stays
        // on the ground while the object rises.
        const Vec3 at = o->transform()->Position();
        const float y = bs->groundHeight + 0.002f;  // just above the ground, no z-fighting
        const float r = bs->radius;
        const size_t first = p.vertices.size();
        PushQuad(p.vertices, {at.x - r, y, at.z - r}, {at.x - r, y, at.z + r},
                 {at.x + r, y, at.z + r}, {at.x + r, y, at.z - r},
                 Color(0, 0, 0, Clamp01(bs->opacity)));
        addTriangles(first, shadowTexture_.get(), BlendMode::Transparent, kShadowQueue,
                     depthOf({at.x, y, at.z}), o);
      }
    }
  }
  // Opaque front to back: the depth test then rejects hidden pixels before shading them. By
  // the far side of the bounds, so a floor or backdrop that reaches past the camera (its
  // centre near, its pixels behind everything) comes after what stands in front of it.
  std::stable_sort(p.opaque.begin(), p.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    return a.farDepth < b.farDepth;
  });
  // Backgrounds test no depth, so they go first, the farthest first.
  const auto others = std::stable_partition(p.opaque.begin(), p.opaque.end(), IsBackground);
  // Distance alone is compared here. The stable sort leaves backgrounds at equal distance in the
  // queue order set above.
  std::stable_sort(p.opaque.begin(), others,
                   [](const DrawItem& a, const DrawItem& b) { return a.farDepth > b.farDepth; });
  // Must come after the partition, because the coverage test reads backgrounds from the front of
  // the list. With none there, the colour is cleared without testing.
  p.clearColour = others == p.opaque.begin() || !BackgroundCoversView(camera);
  SortBackToFront(p.transparent);
}

// Keeps pixels that lie whole inside `r`, clipped to the screen. With x 10.2 and width 5.5 the
// left edge rounds up to 11 and the right, 15.7, down to 15: x 11, width 4. Partly covered pixels
// stay out of the hole and still get their background. No whole pixel gives an empty rectangle,
// meaning no hole.
PixelRect Renderer::WholePixelsIn(Rect r, int width, int height) {
  // A pixel is drawn where its centre lies inside a triangle: the pixels whose centres lie
  // strictly inside `r`.
  const int x0 = std::max(0, static_cast<int>(std::ceil(r.x)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(r.y)));
  const int x1 = std::min(width, static_cast<int>(std::floor(r.x + r.width)));
  const int y1 = std::min(height, static_cast<int>(std::floor(r.y + r.height)));
  if (x1 <= x0 || y1 <= y0) return {};
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

// Casts a ray through each sample point and looks for a background triangle within the far plane.
// The answer is remembered under a key of its inputs; the camera's pose enters it through the
// view-projection matrix.
bool Renderer::BackgroundCoversView(const Camera& camera) {
  const Vec2 screen = Camera::ScreenSize();
  std::string key;
  AppendBytes(key, plan_.viewProjection);
  AppendBytes(key, screen);
  AppendBytes(key, camera.farClipPlane);
  for (const DrawItem& item : plan_.opaque) {
    if (!IsBackground(item)) break;
    AppendBytes(key, item.mesh);
    // Changing a mesh in place keeps its address, so the version must change with its contents or
    // the old answer is reused.
    AppendBytes(key, item.mesh->version);
    AppendBytes(key, item.model);
  }
  if (key == coverKey_) return covered_;
  // The key is stored before the test runs, so each return below must also set `covered_`; a "no"
  // is remembered just like a "yes".
  coverKey_ = std::move(key);

  std::vector<Vec3> corners;  // the backgrounds' triangles in the world, three corners each
  for (const DrawItem& item : plan_.opaque) {
    if (!IsBackground(item)) break;
    const Mesh& mesh = *item.mesh;
    if (!mesh.Validate()) return covered_ = false;  // the backend will not draw it
    for (uint32_t i : mesh.indices)
      corners.push_back(Vec3(item.model * Vec4(mesh.positions[i], 1)));
  }
  const Vec3 camPos = camera.transform()->Position();
  const Vec3 camFwd = camera.transform()->Forward();
  auto meets = [&](const Ray& ray) {
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
      float t = 0, u = 0, v = 0;
      if (!RayTriangle(ray.origin, ray.direction, corners[i], corners[i + 1], corners[i + 2], t, u,
                       v)) {
        continue;
      }
      // The far plane cuts by depth along the view axis, so the hit is projected onto it: for a
      // unit ray 45 degrees off the axis, t = 100 is a depth of about 71. Hits beyond the plane
      // would be clipped and cover nothing.
      if (glm::dot(ray.origin + ray.direction * t - camPos, camFwd) <= camera.farClipPlane) {
        return true;
      }
    }
    return false;
  };
  for (Vec2 at : CoverageSamples(screen)) {
    if (!meets(camera.ScreenPointToRay(at))) return covered_ = false;
  }
  return covered_ = true;
}

// Runs without a camera too, since these particles are placed in screen pixels. They are not
// sorted: the separate counter and list keep them in scene order.
void Renderer::PlanUiParticles(World& world) {
  uint32_t order = 0;
  for (SceneObject* o : world.Objects()) {
    if (!o->activeInHierarchy() || o->IsMarkedForDestroy()) continue;
    auto* ps = o->GetComponent<ParticleSystem>();
    if (!ps || !ps->isActiveAndEnabled() || !ps->InUiSpace()) continue;
    const size_t first = plan_.uiParticleVertices.size();
    // Plain x and y axes, as screen-space quads already face the viewer.
    ps->AppendQuads(plan_.uiParticleVertices, {1, 0, 0}, {0, 1, 0});
    DrawItem item;
    item.kind = DrawItem::Kind::Triangles;
    item.firstVertex = static_cast<uint32_t>(first);
    item.vertexCount = static_cast<uint32_t>(plan_.uiParticleVertices.size() - first);
    if (item.vertexCount == 0) continue;
    item.texture = ps->texture ? ps->texture.get() : dotTexture_.get();
    item.blend = ps->additive ? BlendMode::Additive : BlendMode::Transparent;
    item.order = order++;
    item.name = o->name;
    plan_.uiParticles.push_back(std::move(item));
  }
}

void Renderer::DrawUiUnderScene(const Mat4& pixels) {
  // Nearest of all, so every later draw that tests depth leaves its pixels alone.
  Mat4 nearest = pixels;
  // The matrix passed in ignores the vertices' z, so this translation alone puts them all at clip
  // depth -1, GL's near plane.
  nearest[3][2] = -1;
  for (const UiDrawCmd& cmd : ui_.commands) {
    if (!cmd.underScene || cmd.worldSpace) continue;
    // Skips a command whose range runs past the vertex array, which the backend would otherwise
    // read beyond its end.
    if (cmd.firstVertex + cmd.vertexCount > ui_.vertices.size()) continue;
    TriangleBatch b{ui_.vertices.data() + cmd.firstVertex,
                    cmd.vertexCount,
                    cmd.texture,
                    BlendMode::Opaque,
                    nearest,
                    true,
                    true};
    backend_->DrawTriangles(b);
  }
}

void Renderer::Draw() {
  const Vec2 screen = Camera::ScreenSize();
  const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
  backend_->BeginFrame(w, h, plan_.hasCamera ? plan_.clear : Color::Black(), plan_.clearColour);
  // glm::ortho follows the left-handed setting; only x and y matter here. An overlay element
  // may carry a z (a screen point written into its position keeps its depth before the
  // camera), which must not clip it: every vertex lands at depth 0.
  Mat4 pixels = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
  pixels[2][2] = 0;
  // Opaque UI that nothing in the UI lies under goes in after the backgrounds, which test no
  // depth, and before the rest of the scene, which then skips what it hides.
  const bool uiUnderScene = plan_.hasCamera;
  bool drewUnder = !uiUnderScene;
  // Backgrounds leave out what opaque UI covers: the UI draws over it whatever lies between.
  const PixelRect hole = WholePixelsIn(ui_.opaqueCover, w, h);
  for (const DrawItem& item : plan_.opaque) {
    const bool background = IsBackground(item);
    if (!drewUnder && !background) {
      DrawUiUnderScene(pixels);
      drewUnder = true;
    }
    MeshDraw d{item.model,     plan_.viewProjection,           item.material, plan_.lighting, false,
               FullSize(item), background ? hole : PixelRect{}};
    backend_->DrawMesh(*item.mesh, d);
  }
  if (!drewUnder) DrawUiUnderScene(pixels);
  for (const DrawItem& item : plan_.transparent) {
    if (item.kind == DrawItem::Kind::Mesh) {
      MeshDraw d{item.model, plan_.viewProjection, item.material, plan_.lighting,
                 true,       FullSize(item),       PixelRect{}};
      backend_->DrawMesh(*item.mesh, d);
      continue;
    }
    TriangleBatch b{plan_.vertices.data() + item.firstVertex,
                    item.vertexCount,
                    item.texture,
                    item.blend,
                    plan_.viewProjection,
                    true};
    backend_->DrawTriangles(b);
  }
  backend_->EndScene();
  for (int pass = 0; pass < 2; ++pass) {
    const bool world = pass == 0;
    if (world && !plan_.hasCamera) continue;
    for (const UiDrawCmd& cmd : ui_.commands) {
      if (cmd.worldSpace != world) continue;
      if (cmd.underScene && uiUnderScene) continue;
      if (cmd.firstVertex + cmd.vertexCount > ui_.vertices.size()) continue;
      TriangleBatch b{ui_.vertices.data() + cmd.firstVertex,
                      cmd.vertexCount,
                      cmd.texture,
                      cmd.opaque ? BlendMode::Opaque : BlendMode::Transparent,
                      world ? plan_.viewProjection : pixels,
                      world};
      backend_->DrawTriangles(b);
    }
  }
  // UI-space particles, over the whole UI.
  for (const DrawItem& item : plan_.uiParticles) {
    TriangleBatch b{plan_.uiParticleVertices.data() + item.firstVertex,
                    item.vertexCount,
                    item.texture,
                    item.blend,
                    pixels,
                    false};
    backend_->DrawTriangles(b);
  }
  backend_->EndFrame();
}

bool Renderer::ReadPixels(Texture& dest, PixelRect rect, int destX, int destY) {
  if (!backend_) return false;
  const Vec2 screen = Camera::ScreenSize();
  const int sw = static_cast<int>(screen.x), sh = static_cast<int>(screen.y);
  // Clip to the screen, then to the texture at the destination offset.
  int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  int x1 = std::min(rect.x + rect.width, sw), y1 = std::min(rect.y + rect.height, sh);
  x0 = std::max(x0, rect.x - destX);
  y0 = std::max(y0, rect.y - destY);
  x1 = std::min(x1, rect.x - destX + dest.width());
  y1 = std::min(y1, rect.y - destY + dest.height());
  if (x0 >= x1 || y0 >= y1) return true;
  const int w = x1 - x0, h = y1 - y0;
  const int tx = destX + (x0 - rect.x), ty = destY + (y0 - rect.y);
  const int bpp = dest.BytesPerPixel();
  // Whole RGB rows are read straight into the texture; anything else goes through a band of
  // rows, so a photo's read-back needs no second copy of it.
  if (bpp == 3 && tx == 0 && w == dest.width()) {
    if (!backend_->ReadPixels(x0, y0, w, h, dest.Row(ty))) return false;
    dest.MarkRowsDirty(ty, ty + h - 1);
    return true;
  }
  const int band = std::max(1, std::min(h, kReadBandBytes / (w * 3)));
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(band) * 3);
  for (int y = 0; y < h; y += band) {
    const int rows = std::min(band, h - y);
    if (!backend_->ReadPixels(x0, y0 + y, w, rows, rgb.data())) return false;
    for (int row = 0; row < rows; ++row) {
      const uint8_t* src = rgb.data() + static_cast<size_t>(row) * static_cast<size_t>(w) * 3;
      uint8_t* dst = dest.Row(ty + y + row) + static_cast<size_t>(tx) * static_cast<size_t>(bpp);
      if (bpp == 3) {
        std::copy(src, src + static_cast<size_t>(w) * 3, dst);
        continue;
      }
      for (int i = 0; i < w; ++i) {
        dst[i * 4 + 0] = src[i * 3 + 0];
        dst[i * 4 + 1] = src[i * 3 + 1];
        dst[i * 4 + 2] = src[i * 3 + 2];
        dst[i * 4 + 3] = 255;
      }
    }
  }
  dest.MarkRowsDirty(ty, ty + h - 1);
  return true;
}

std::shared_ptr<Texture> Renderer::ReadPixels(PixelRect rect, bool mipmaps) {
  // Empty or negative sizes are raised to 1, so there is always a valid texture; it is returned
  // even when the read fails and the error is logged.
  auto t = std::make_shared<Texture>(std::max(1, rect.width), std::max(1, rect.height),
                                     TextureFormat::RGB8, mipmaps);
  t->name = "ReadPixels";
  if (!ReadPixels(*t, rect)) Log::Error("ReadPixels: no rendered frame to read (no GL)");
  return t;
}

// Without a backend the outputs are left untouched. If the backend's own read fails, the size and
// buffer have already been changed, so use them only after a true result.
bool Renderer::ReadScreen(std::vector<uint8_t>& rgb, int& width, int& height) {
  if (!backend_) return false;
  const Vec2 screen = Camera::ScreenSize();
  width = static_cast<int>(screen.x);
  height = static_cast<int>(screen.y);
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  return backend_->ReadPixels(0, 0, width, height, rgb.data());
}

}  // namespace denim
