// Painting and decals against their peers in the same run: a dab of 64 and 128 pixels against
// a memset of its rectangle; the upload of a dab's changed rows against a memcpy of the same
// bytes; a lasting decal built on the model's jeans against posing the jeans alone, which the
// decal does first. A dab benchmark fails when a dab painted nothing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchScene.h"
#include "content/Model3D.h"
#include "platform/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PaintCanvas.h"
#include "platform/render/SkinnedDecalSystem.h"
#include "platform/render/Skinning.h"

using namespace denim;

namespace {

constexpr int kCanvas = 512;

// A paint canvas on a quad, over a 512 x 512 RGBA picture of one colour.
struct CanvasScene {
  World world;
  PaintCanvas* canvas = nullptr;
  explicit CanvasScene(Color fill) {
    SceneObject* o = world.CreateObject("Target");
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Quad();
    r->material = std::make_shared<Material>();
    r->material->mainTexture = std::make_shared<Texture>(kCanvas, kCanvas);
    r->material->mainTexture->Fill(fill);
    canvas = o->AddComponent<PaintCanvas>();
  }
};

void RunDab(benchmark::State& state, Color fill, Color paint) {
  CanvasScene scene(fill);
  Brush brush;
  brush.color = paint;
  brush.size = static_cast<float>(state.range(0)) / kCanvas;  // a diameter of range(0) pixels
  float x = 0.3f;
  int64_t painted = 0;
  for (auto _ : state) {
    x = x > 0.7f ? 0.3f : x + 0.001f;  // a stroke, not one spot
    painted += scene.canvas->Paint(brush, {x, 0.5f}) ? 1 : 0;
  }
  if (painted != state.iterations()) return state.SkipWithError("a dab painted nothing");
  state.counters["pixels"] = static_cast<double>(state.range(0) * state.range(0));
  state.SetLabel("peer: BM_MemsetDabRect (the dab's square, set)");
}

// The game's case: an opaque palette colour over the opaque middle of a sticker.
void BM_Dab(benchmark::State& state) {
  RunDab(state, Color(1, 1, 1, 1), Color(0.9f, 0.2f, 0.4f, 1));
}
BENCHMARK(BM_Dab)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

// A see-through colour over see-through pixels: the colour mixed by the cover, the alpha kept.
void BM_DabSeeThrough(benchmark::State& state) {
  RunDab(state, Color(1, 1, 1, 0.5f), Color(0.9f, 0.2f, 0.4f, 0.8f));
}
BENCHMARK(BM_DabSeeThrough)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

// The peer: setting every byte of the dab's square, row by row, in the same texture.
void BM_MemsetDabRect(benchmark::State& state) {
  Texture t(kCanvas, kCanvas);
  const int side = static_cast<int>(state.range(0));
  const size_t bytes = static_cast<size_t>(side) * 4;
  uint8_t value = 0;
  for (auto _ : state) {
    ++value;
    for (int y = 200; y < 200 + side; ++y) std::memset(t.Row(y) + 800, value, bytes);
    benchmark::ClobberMemory();
  }
  state.SetLabel("the peer of BM_Dab and BM_DabSeeThrough");
}
BENCHMARK(BM_MemsetDabRect)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

// The changed rows of a dab sent to the GPU through the renderer.
void BM_UploadDirtyRows(benchmark::State& state) {
  bench::Context ctx(64, 64);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  Texture t(kCanvas, kCanvas);
  t.Fill(Color::White());
  ctx.renderer->PrepareTexture(t);  // the first upload, of everything
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    t.MarkRowsDirty(200, 200 + rows - 1);
    ctx.renderer->PrepareTexture(t);
  }
  ctx.Sync();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rows *
                          static_cast<int64_t>(t.RowBytes()));
  state.SetLabel("peer: BM_MemcpyDirtyRows");
}
BENCHMARK(BM_UploadDirtyRows)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_MemcpyDirtyRows(benchmark::State& state) {
  Texture t(kCanvas, kCanvas);
  std::vector<uint8_t> gpu(t.Pixels().size());
  const int rows = static_cast<int>(state.range(0));
  const size_t offset = 200 * t.RowBytes(), bytes = static_cast<size_t>(rows) * t.RowBytes();
  for (auto _ : state) {
    std::memcpy(gpu.data() + offset, t.Pixels().data() + offset, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel("the peer of BM_UploadDirtyRows");
}
BENCHMARK(BM_MemcpyDirtyRows)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

// A sticker made lasting on the front of a thigh of the model, as the done press does.
void BM_CreateDecalOnJeans(benchmark::State& state) {
  World world;
  ModelParts model = BuildModel(nullptr);
  SceneObject* o = world.CreateObject("JeansDecals", model.jeans->transform());
  auto* system = o->AddComponent<SkinnedDecalSystem>();
  system->skinnedMeshes = {model.jeans};
  DecalType type;
  type.picture = std::make_shared<Texture>(256, 256);
  type.picture->Fill(Color::White());
  int triangles = 0;
  for (auto _ : state) {
    SceneObject* d = system->CreateDecal(type, {0.09f, 0.7f, -3}, {0, 0, 1}, {0, 1, 0});
    if (!d) return state.SkipWithError("the ray missed the jeans");
    state.PauseTiming();
    triangles =
        static_cast<int>(d->GetComponent<SkinnedMeshRenderer>()->sharedMesh->TriangleCount());
    world.Destroy(d);
    world.Step(0);
    state.ResumeTiming();
  }
  state.counters["triangles"] = triangles;
  state.counters["jeansTriangles"] = static_cast<double>(ModelJeansMesh()->TriangleCount());
  state.SetLabel("peer: BM_SkinJeans (the pose the decal starts from)");
}
BENCHMARK(BM_CreateDecalOnJeans)->Unit(benchmark::kMicrosecond);

// The peer: every vertex of the jeans skinned once, as a decal poses them before it looks for
// the triangles under it.
void BM_SkinJeans(benchmark::State& state) {
  World world;
  ModelParts model = BuildModel(nullptr);
  const Mesh& jeans = *model.jeans->sharedMesh;
  const std::vector<Mat4> skin(std::max<size_t>(jeans.bindPoses.size(), 1), Mat4(1));
  std::vector<Vec3> pos, nrm;
  for (auto _ : state) {
    SkinVertices(jeans, skin, pos, nrm);
    benchmark::DoNotOptimize(pos.data());
    benchmark::DoNotOptimize(nrm.data());
  }
  state.counters["vertices"] = static_cast<double>(jeans.VertexCount());
  state.SetLabel("the peer of BM_CreateDecalOnJeans");
}
BENCHMARK(BM_SkinJeans)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
