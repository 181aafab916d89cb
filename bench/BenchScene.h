// A small scene like the game's design view, for the render and PNG benchmarks: a lit,
// textured, skinned pair of legs on a blob shadow, a backdrop, sprites and a few particles.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "platform/Camera.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace denim::bench {

// A diagonal twill weave with a little thread noise, like the jeans texture.
inline std::shared_ptr<Texture> Twill(int size) {
  auto t = std::make_shared<Texture>(size, size, TextureFormat::RGB8, true);
  uint32_t seed = 12345;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const float noise = static_cast<float>((seed >> 24) & 0xff) / 255.0f * 0.06f;
      const bool warp = ((x + y) / 2) % 4 < 2;
      const float k = (warp ? 0.55f : 0.40f) + noise;
      t->SetPixel(x, y, Color(0.20f * k * 2, 0.32f * k * 2, 0.62f * k * 2));
    }
  }
  t->clampToEdge = false;
  return t;
}

// A leg: a cylinder of `rings` rings skinned to a thigh and a shin.
inline std::shared_ptr<Mesh> Leg(int rings, int segments) {
  auto m = Mesh::Cylinder(0.12f, 1.0f, segments, rings);
  m->boneWeights.resize(m->positions.size());
  for (size_t i = 0; i < m->positions.size(); ++i) {
    const float y = m->positions[i].y;
    const float w = std::clamp((0.5f - y) / 0.2f + 0.5f, 0.0f, 1.0f);  // 1 = thigh
    // The mesh hangs down from the hip: y 0 at the hip, -1 at the ankle.
    m->positions[i].y = -y;
    m->boneWeights[i] = BoneWeight{{0, 1, 0, 0}, {w, 1 - w, 0, 0}};
  }
  for (size_t i = 0; i + 2 < m->indices.size(); i += 3)
    std::swap(m->indices[i + 1], m->indices[i + 2]);
  m->RecalculateNormals();
  return m;
}

struct Scene {
  std::vector<Transform*> shins;
  float time = 0;
  void Animate(float dt) {
    time += dt;
    for (size_t i = 0; i < shins.size(); ++i) {
      shins[i]->SetLocalEulerAngles(
          {25 + 20 * std::sin(time * 3 + static_cast<float>(i) * 3.1f), 0, 0});
    }
  }
};

inline Scene BuildScene(World& world) {
  Scene s;
  SceneObject* cam = world.CreateObject("Camera");
  cam->transform()->localPosition = {0, 0.2f, -2.6f};
  cam->AddComponent<Camera>()->backgroundColor = Color::Hex(0xF6EEF2);
  SceneObject* light = world.CreateObject("Light");
  light->transform()->SetEulerAngles({40, 20, 0});
  light->AddComponent<Light>();

  auto denim = std::make_shared<Material>();
  denim->mainTexture = Twill(256);
  denim->mainTextureScale = {3, 3};
  {
    SceneObject* back = world.CreateObject("Backdrop");
    back->transform()->localPosition = {0, 0, 3};
    auto* br = back->AddComponent<MeshRenderer>();
    br->mesh = Mesh::Quad(8, 8);
    br->material = std::make_shared<Material>();
    br->material->color = Color::Hex(0xE8D8E4);
  }

  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -0.18f : 0.18f;
    SceneObject* leg = world.CreateObject(side == 0 ? "LegL" : "LegR");
    leg->transform()->localPosition = {x, 0.8f, 0};
    SceneObject* thigh = world.CreateObject("Thigh", leg->transform());
    SceneObject* shin = world.CreateObject("Shin", thigh->transform());
    shin->transform()->localPosition = {0, -0.5f, 0};
    auto mesh = Leg(24, 24);
    mesh->bindPoses = {
        glm::inverse(thigh->transform()->LocalToWorld()) * leg->transform()->LocalToWorld(),
        glm::inverse(shin->transform()->LocalToWorld()) * leg->transform()->LocalToWorld()};
    auto* smr = leg->AddComponent<SkinnedMeshRenderer>();
    smr->sharedMesh = mesh;
    smr->material = denim;
    smr->bones = {thigh->transform(), shin->transform()};
    s.shins.push_back(shin->transform());
  }
  SceneObject* shadow = world.CreateObject("Shadow");
  shadow->transform()->localPosition = {0, 0, 0};
  auto* bs = shadow->AddComponent<BlobShadow>();
  bs->groundHeight = -0.3f;

  auto dot = Twill(32);
  for (int i = 0; i < 3; ++i) {
    SceneObject* sp = world.CreateObject("Sticker");
    sp->transform()->localPosition = {-0.6f + 0.6f * static_cast<float>(i), 1.2f, 0.5f};
    auto* sr = sp->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::FromTexture(dot);
    sr->sprite->pixelsPerUnit = 100;
  }
  SceneObject* fx = world.CreateObject("Sparkles");
  fx->transform()->localPosition = {0, 1, 0.2f};
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->settings.loop = true;
  ps->settings.rateOverTime = 60;
  ps->settings.startSize = 0.05f;
  return s;
}

// A headless GL context of the game's size.
struct Context {
  Window window;
  std::unique_ptr<Renderer> renderer;
  bool ok = false;
  Context(int w, int h) {
    std::string error;
    if (!window.Open(WindowSettings{w, h, true, false}, error)) return;
    Camera::SetScreenSize(w, h);
    renderer = std::make_unique<Renderer>(CreateGlesBackend());
    ok = renderer->HasGpu();
  }
  // Waits for the GPU: a one-pixel read-back ends the frame's work.
  void Sync() {
    Texture t(1, 1, TextureFormat::RGB8);
    renderer->ReadPixels(t, PixelRect{0, 0, 1, 1});
  }
};

// Frame benchmarks: wall time drives the iteration count and is the Time column; the CPU
// column is the whole process's, the software rasteriser's threads included.
inline void AsFrame(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

// The peer of every frame benchmark: a camera over an empty scene, cleared and presented.
inline void RunEmptyFrame(benchmark::State& state) {
  Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  World world;
  ctx.renderer->Attach(world);
  world.CreateObject("Camera")->AddComponent<Camera>();
  for (auto _ : state) {
    world.Step(1.0 / 60);
    ctx.Sync();
  }
}

// The empty frame drawn by a renderer that also draws a scene: no camera and no UI for one
// frame, so it clears and presents like RunEmptyFrame's.
inline void DrawEmptyFrame(Context& ctx, World& empty) {
  Ref<Camera> camera = Camera::main;
  Camera::main = nullptr;
  auto ui = ctx.renderer->SetUiSource(nullptr);
  ctx.renderer->RenderFrame(empty);
  ctx.Sync();
  ctx.renderer->SetUiSource(std::move(ui));
  Camera::main = camera;
}

// Sums one kind of frame's wall time and the whole process's CPU time.
struct FrameClock {
  double wallMs = 0, cpuMs = 0;
  int frames = 0;
  template <class F>
  void Time(F&& frame) {
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = ProcessCpuMs();
    frame();
    cpuMs += ProcessCpuMs() - cpu0;
    wallMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
    ++frames;
  }
  double Wall() const { return frames ? wallMs / frames : 0; }
  double Cpu() const { return frames ? cpuMs / frames : 0; }
  static double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
};

}  // namespace denim::bench
