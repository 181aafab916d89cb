// Sections: skeleton, mesh building, the body atlas, the body, the jeans, the walk, jeans
// colours, small props, public.
#include "content/Model3D.h"

#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

#include "content/Pictures.h"
#include "platform/AssetCache.h"
#include "platform/World.h"
#include "platform/render/Animator.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Painter.h"

namespace denim {
namespace {

constexpr float kPi = 3.14159265358979f;

// --- skeleton -------------------------------------------------------------------------------

enum Bone : int { kHips, kSpine, kChest, kThighL, kShinL, kThighR, kShinR, kArmL, kArmR, kBones };

struct BoneDef {
  const char* name;
  int parent;
  Vec3 at;  // bind position in the model's space
};

// Her left is +x (she faces -z).
constexpr BoneDef kSkeleton[kBones] = {
    {"Hips", -1, {0, 0.95f, 0}},
    {"Spine", kHips, {0, 1.03f, 0}},
    {"Chest", kSpine, {0, 1.22f, 0}},
    {"ThighL", kHips, {0.088f, 0.90f, 0}},
    {"ShinL", kThighL, {0.086f, 0.49f, 0}},
    {"ThighR", kHips, {-0.088f, 0.90f, 0}},
    {"ShinR", kThighR, {-0.086f, 0.49f, 0}},
    {"ArmL", kChest, {0.185f, 1.41f, 0.005f}},
    {"ArmR", kChest, {-0.185f, 1.41f, 0.005f}},
};

std::string BonePath(int b) {
  std::string path = kSkeleton[b].name;
  for (int p = kSkeleton[b].parent; p >= 0; p = kSkeleton[p].parent) {
    path = std::string(kSkeleton[p].name) + "/" + path;
  }
  return path;
}

std::vector<Mat4> BindPoses() {
  std::vector<Mat4> poses;
  for (const BoneDef& b : kSkeleton) poses.push_back(glm::translate(Mat4(1), -b.at));
  return poses;
}

BoneWeight One(int bone) {
  BoneWeight w;
  w.bone = {bone, 0, 0, 0};
  w.weight = {1, 0, 0, 0};
  return w;
}

// `t` of the way from bone a to bone b.
BoneWeight Mix(int a, int b, float t) {
  t = Clamp01(t);
  if (t <= 0) return One(a);
  if (t >= 1) return One(b);
  BoneWeight w;
  w.bone = {a, b, 0, 0};
  w.weight = {1 - t, t, 0, 0};
  return w;
}

float Smooth(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// --- mesh building --------------------------------------------------------------------------

// One cross-section of a tube: an ellipse around `c` in the horizontal plane.
struct Ring {
  Vec3 c{0, 0, 0};
  float rx = 0;
  float rz = 0;
  BoneWeight w;
  Vec2 uv{0, 0};  // body: the atlas cell
};

struct VertexUv {
  Vec2 uv{0, 0};
  Vec2 uv2{0, 0};
};

// (ring index, ring, 0..1 along the angle range) -> the vertex's UV sets.
using UvFn = std::function<VertexUv(int, const Ring&, float)>;

// A tube through `rings` (top to bottom) over angles a0..a1 (radians; point = c + (cos a * rx,
// 0, sin a * rz), so pi..2pi is the front half). Zero-radius rings close it. Faces point out.
void Tube(Mesh& m, const std::vector<Ring>& rings, int segments, float a0, float a1,
          const UvFn& uvOf) {
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  const int cols = segments + 1;
  for (size_t i = 0; i < rings.size(); ++i) {
    const Ring& r = rings[i];
    for (int k = 0; k < cols; ++k) {
      const float s = static_cast<float>(k) / segments;
      const float a = a0 + (a1 - a0) * s;
      m.positions.push_back(r.c + Vec3(std::cos(a) * r.rx, 0, std::sin(a) * r.rz));
      const VertexUv uv = uvOf(static_cast<int>(i), r, s);
      m.uv.push_back(uv.uv);
      m.uv2.push_back(uv.uv2);
      m.boneWeights.push_back(r.w);
    }
  }
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    for (int k = 0; k < segments; ++k) {
      const uint32_t a = base + static_cast<uint32_t>(i * cols + k);
      const uint32_t b = a + 1, c = a + cols, d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
    }
  }
}

void FullTube(Mesh& m, const std::vector<Ring>& rings, int segments) {
  Tube(m, rings, segments, 0, 2 * kPi, [](int, const Ring& r, float) {
    return VertexUv{r.uv, {0, 0}};
  });
}

// An ellipsoid as a tube of latitude rings, pole to pole; `keep` may drop rings' parts later.
std::vector<Ring> EllipsoidRings(Vec3 c, Vec3 radii, int rings, const BoneWeight& w, Vec2 uv,
                                 float fromT = 0, float toT = kPi) {
  std::vector<Ring> out;
  for (int i = 0; i <= rings; ++i) {
    const float t = fromT + (toT - fromT) * static_cast<float>(i) / rings;
    Ring r;
    r.c = c + Vec3(0, std::cos(t) * radii.y, 0);
    r.rx = std::sin(t) * radii.x;
    r.rz = std::sin(t) * radii.z;
    if (r.rx < 1e-5f) r.rx = r.rz = 0;
    r.w = w;
    r.uv = uv;
    out.push_back(r);
  }
  return out;
}

// Smooth normals that ignore UV seams and poles: vertices at one place share one normal.
void WeldNormals(Mesh& m) {
  m.RecalculateNormals();
  std::unordered_map<int64_t, Vec3> sum;
  auto key = [](Vec3 p) {
    auto q = [](float f) { return static_cast<int64_t>(std::lround(f * 20000.0f)) & 0x1FFFFF; };
    return (q(p.x) << 42) | (q(p.y) << 21) | q(p.z);
  };
  std::vector<Vec3> raw(m.positions.size(), Vec3(0));
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    const Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    raw[a] += n;
    raw[b] += n;
    raw[c] += n;
  }
  for (size_t i = 0; i < m.positions.size(); ++i) sum[key(m.positions[i])] += raw[i];
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3 n = sum[key(m.positions[i])];
    const float len = glm::length(n);
    if (len > 1e-12f) m.normals[i] = n / len;
  }
  m.MarkChanged();
}

// --- the body atlas ---------------------------------------------------------------------------

// A 4 x 4 grid of flat colour cells; the body's UVs sit at cell centres.
enum Cell : int { kSkin, kTop, kHair, kShoe, kEye, kLips, kCheek, kSole, kCellCount };

Vec2 CellUv(int cell) {
  return {(static_cast<float>(cell % 4) + 0.5f) / 4, (static_cast<float>(cell / 4) + 0.5f) / 4};
}

struct BodyLook {
  Color skin;
  Color top;
  Color hair;
  Color shoe;
};

const BodyLook kLooks[] = {
    {Color::Hex(0xF6D6C4), Color::Hex(0xFFA9C2), Color::Hex(0x6B4330), Color::Hex(0xFFFFFF)},
    {Color::Hex(0xD9A07C), Color::Hex(0xBDAAF2), Color::Hex(0x2A2226), Color::Hex(0xFFF4EA)},
    {Color::Hex(0x9A6449), Color::Hex(0xFFD77E), Color::Hex(0x2E2019), Color::Hex(0xFFFFFF)},
    {Color::Hex(0xF9E0D0), Color::Hex(0x93D6EA), Color::Hex(0xEAC47E), Color::Hex(0xFFE4EE)},
};
constexpr int kLookCount = static_cast<int>(sizeof(kLooks) / sizeof(kLooks[0]));

int Wrap(int i, int n) {
  return ((i % n) + n) % n;
}

TexturePtr MakeAtlas(const BodyLook& look, int variant) {
  const int cell = 16;
  auto t = std::make_shared<Texture>(cell * 4, cell * 4, TextureFormat::RGBA8);
  t->name = "bodyAtlas" + std::to_string(variant);
  t->filterLinear = false;  // flat cells; the UVs sit in the middle of one
  const Color colours[kCellCount] = {look.skin,
                                     look.top,
                                     look.hair,
                                     look.shoe,
                                     Color::Hex(0x2B2230),
                                     Blend(look.skin, Color::Hex(0xD9546E), 0.55f),
                                     Blend(look.skin, Color::Hex(0xFF7F96), 0.35f),
                                     Color::Hex(0xE9DCD3)};
  t->Fill(look.skin);
  for (int c = 0; c < kCellCount; ++c) {
    for (int y = 0; y < cell; ++y) {
      for (int x = 0; x < cell; ++x)
        t->SetPixel((c % 4) * cell + x, (c / 4) * cell + y, colours[c]);
    }
  }
  t->Apply();
  return t;
}

// --- the body ---------------------------------------------------------------------------------

Ring R(float x, float y, float z, float rx, float rz, BoneWeight w, int cell) {
  Ring r;
  r.c = {x, y, z};
  r.rx = rx;
  r.rz = rz;
  r.w = w;
  r.uv = CellUv(cell);
  return r;
}

BoneWeight TorsoWeight(float y) {
  if (y < 1.10f) return Mix(kHips, kSpine, Smooth(0.98f, 1.10f, y));
  return Mix(kSpine, kChest, Smooth(1.14f, 1.28f, y));
}

void AddTorso(Mesh& m) {
  struct P {
    float y, rx, rz, z;
    int cell;
  };
  // Belly skin under a cropped top; the top's hem is doubled for a crisp colour edge.
  const P profile[] = {
      {1.47f, 0.000f, 0.000f, 0.005f, kTop},   {1.465f, 0.060f, 0.050f, 0.005f, kTop},
      {1.45f, 0.120f, 0.075f, 0.005f, kTop},   {1.42f, 0.165f, 0.090f, 0.004f, kTop},
      {1.37f, 0.170f, 0.100f, 0.000f, kTop},   {1.31f, 0.160f, 0.112f, -0.008f, kTop},
      {1.25f, 0.150f, 0.106f, -0.006f, kTop},  {1.17f, 0.138f, 0.096f, 0.000f, kTop},
      {1.11f, 0.142f, 0.098f, 0.000f, kTop},   {1.085f, 0.143f, 0.099f, 0.000f, kTop},
      {1.085f, 0.131f, 0.090f, 0.000f, kSkin}, {1.05f, 0.130f, 0.089f, 0.000f, kSkin},
      {1.00f, 0.140f, 0.094f, 0.002f, kSkin},  {0.95f, 0.150f, 0.100f, 0.004f, kSkin},
      {0.94f, 0.000f, 0.000f, 0.004f, kSkin},
  };
  std::vector<Ring> rings;
  for (const P& p : profile) rings.push_back(R(0, p.y, p.z, p.rx, p.rz, TorsoWeight(p.y), p.cell));
  FullTube(m, rings, 20);
}

void AddHairCap(Mesh& m, const BoneWeight& w) {
  const Vec3 c(0, 1.628f, 0.006f), radii(0.100f, 0.113f, 0.105f);
  const int rings = 10, segs = 28;
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (int i = 0; i <= rings; ++i) {
    for (int k = 0; k <= segs; ++k) {
      const float a = 2 * kPi * k / segs;
      // -sin(a) is 1 at the face (-z), -1 at the back; the hairline sits high at the face.
      const float front = Smooth(-0.2f, 0.9f, -std::sin(a));
      const float tMax = kPi * (0.80f - 0.48f * front);
      const float t = tMax * i / rings;
      m.positions.push_back(c + Vec3(std::sin(t) * std::cos(a) * radii.x, std::cos(t) * radii.y,
                                     std::sin(t) * std::sin(a) * radii.z));
      m.uv.push_back(CellUv(kHair));
      m.uv2.push_back({0, 0});
      m.boneWeights.push_back(w);
    }
  }
  const int cols = segs + 1;
  for (int i = 0; i < rings; ++i) {
    for (int k = 0; k < segs; ++k) {
      const uint32_t a = base + static_cast<uint32_t>(i * cols + k);
      const uint32_t b = a + 1, cc = a + cols, d = cc + 1;
      m.indices.insert(m.indices.end(), {a, b, cc, b, d, cc});
    }
  }
}

void AddHead(Mesh& m) {
  const BoneWeight chest = One(kChest);
  // Neck.
  FullTube(m,
           {R(0, 1.60f, 0.01f, 0.042f, 0.042f, chest, kSkin),
            R(0, 1.50f, 0.01f, 0.045f, 0.045f, chest, kSkin),
            R(0, 1.44f, 0.01f, 0.052f, 0.050f, chest, kSkin)},
           12);
  // Head: an egg, a little narrower at the chin.
  std::vector<Ring> head =
      EllipsoidRings({0, 1.615f, -0.004f}, {0.092f, 0.112f, 0.100f}, 14, chest, CellUv(kSkin));
  for (size_t i = 0; i < head.size(); ++i) {
    const float t = static_cast<float>(i) / (head.size() - 1);
    const float chin = 1.0f - 0.22f * Smooth(0.55f, 1.0f, t);
    head[i].rx *= chin;
    head[i].c.z -= 0.012f * Smooth(0.6f, 1.0f, t);
  }
  FullTube(m, head, 22);
  // Hair: a cap over the top and back whose edge sweeps from a hairline over the brow down
  // to the nape; then the bun.
  AddHairCap(m, chest);
  FullTube(m,
           EllipsoidRings({0, 1.738f, 0.058f}, {0.060f, 0.056f, 0.058f}, 10, chest, CellUv(kHair)),
           18);
  // Face: dot eyes, a soft mouth, blush.
  for (float side : {-1.0f, 1.0f}) {
    FullTube(m,
             EllipsoidRings({side * 0.036f, 1.612f, -0.093f}, {0.012f, 0.016f, 0.008f}, 6, chest,
                            CellUv(kEye)),
             10);
    FullTube(m,
             EllipsoidRings({side * 0.056f, 1.578f, -0.080f}, {0.016f, 0.010f, 0.010f}, 5, chest,
                            CellUv(kCheek)),
             10);
  }
  FullTube(m,
           EllipsoidRings({0, 1.548f, -0.093f}, {0.017f, 0.006f, 0.007f}, 5, chest, CellUv(kLips)),
           10);
}

void AddArm(Mesh& m, float side, int bone) {
  struct P {
    float y, x, r, rz;
    int cell;
  };
  // Shoulder cap and short sleeve in the top's colour, then a slim bare arm to the hand.
  const P profile[] = {
      {1.455f, 0.176f, 0.000f, 0.000f, kTop}, {1.445f, 0.180f, 0.030f, 0.030f, kTop},
      {1.41f, 0.188f, 0.050f, 0.050f, kTop},  {1.34f, 0.196f, 0.054f, 0.054f, kTop},
      {1.29f, 0.199f, 0.052f, 0.052f, kTop},  {1.29f, 0.199f, 0.041f, 0.041f, kSkin},
      {1.20f, 0.205f, 0.037f, 0.037f, kSkin}, {1.11f, 0.211f, 0.031f, 0.032f, kSkin},
      {1.02f, 0.218f, 0.031f, 0.031f, kSkin}, {0.90f, 0.226f, 0.024f, 0.025f, kSkin},
      {0.86f, 0.229f, 0.023f, 0.024f, kSkin}, {0.82f, 0.232f, 0.030f, 0.018f, kSkin},
      {0.77f, 0.234f, 0.028f, 0.016f, kSkin}, {0.74f, 0.234f, 0.000f, 0.000f, kSkin},
  };
  std::vector<Ring> rings;
  for (const P& p : profile) {
    const float toChest = 1 - Smooth(1.36f, 1.44f, p.y) * 0.5f;  // the shoulder blends in
    rings.push_back(R(side * p.x, p.y, 0.005f, p.r, p.rz, Mix(kChest, bone, toChest), p.cell));
  }
  FullTube(m, rings, 12);
}

void AddFoot(Mesh& m, float side, int shin) {
  const BoneWeight w = One(shin);
  const float x = side * 0.086f;
  // Ankle (skin) from inside the hem down to the shoe.
  FullTube(
      m,
      {R(x, 0.16f, 0.0f, 0.036f, 0.038f, w, kSkin), R(x, 0.10f, 0.0f, 0.034f, 0.036f, w, kSkin),
       R(x, 0.06f, 0.0f, 0.036f, 0.038f, w, kSkin)},
      10);
  // A rounded sneaker: an upper and a sole.
  std::vector<Ring> shoe = EllipsoidRings({x, 0.045f, -0.035f}, {0.046f, 0.045f, 0.105f}, 10, w,
                                          CellUv(kShoe), 0, kPi * 0.62f);
  for (Ring& r : shoe) r.c.y = std::max(r.c.y, 0.026f);
  shoe.push_back(R(x, 0.018f, -0.035f, 0.049f, 0.108f, w, kSole));
  shoe.push_back(R(x, 0.0f, -0.035f, 0.047f, 0.104f, w, kSole));
  shoe.push_back(R(x, 0.0f, -0.035f, 0.0f, 0.0f, w, kSole));
  FullTube(m, shoe, 16);
}

MeshPtr MakeBodyMesh() {
  auto m = std::make_shared<Mesh>();
  m->name = "ModelBody";
  AddTorso(*m);
  AddHead(*m);
  AddArm(*m, 1, kArmL);
  AddArm(*m, -1, kArmR);
  AddFoot(*m, 1, kShinL);
  AddFoot(*m, -1, kShinR);
  m->bindPoses = BindPoses();
  WeldNormals(*m);
  return m;
}

// --- the jeans --------------------------------------------------------------------------------

constexpr float kWaistY = 1.0f;
constexpr float kHemY = 0.085f;
constexpr float kLegTopY = 0.91f;
constexpr float kCrotchY = 0.78f;

// The denim picture is the front of a pair of jeans: side seams at its edges, the fly in the
// middle, the waistband and pockets at the top. v runs from the hem to just over the waist.
float DenimV(float y) {
  return (y - kHemY) / (kWaistY - kHemY) * (488.0f / 512.0f);
}

BoneWeight LegWeight(float y, int thigh, int shin) {
  if (y > 0.70f) return Mix(kHips, thigh, Smooth(0.93f, 0.83f, y) * 1.0f);
  return Mix(thigh, shin, Smooth(0.56f, 0.43f, y));
}

// A rectangle of the second UV set.
struct Region {
  float u0, u1, v0, v1;
};
constexpr Region kFrontR{0.02f, 0.23f, 0.02f, 0.78f};
constexpr Region kFrontL{0.27f, 0.48f, 0.02f, 0.78f};
constexpr Region kBackL{0.52f, 0.73f, 0.02f, 0.78f};
constexpr Region kBackR{0.77f, 0.98f, 0.02f, 0.78f};
constexpr Region kFrontHips{0.02f, 0.48f, 0.81f, 0.98f};
constexpr Region kBackHips{0.52f, 0.98f, 0.81f, 0.98f};

void AddHalves(Mesh& m, const std::vector<Ring>& rings, float yTop, float yBottom, Region front,
               Region back, float frontU0, float frontU1, float backU0, float backU1) {
  const int segs = 12;
  auto uvs = [&](Region reg, float u0, float u1) {
    return [=](int, const Ring& r, float s) {
      const float fy = (r.c.y - yBottom) / (yTop - yBottom);
      VertexUv out;
      out.uv = {u0 + (u1 - u0) * s, DenimV(r.c.y)};
      out.uv2 = {reg.u0 + (reg.u1 - reg.u0) * s, reg.v0 + (reg.v1 - reg.v0) * fy};
      return out;
    };
  };
  Tube(m, rings, segs, kPi, 2 * kPi, uvs(front, frontU0, frontU1));
  Tube(m, rings, segs, 0, kPi, uvs(back, backU0, backU1));
}

void AddPelvis(Mesh& m) {
  struct P {
    float y, rx, rz, z;
  };
  const P profile[] = {
      {1.000f, 0.160f, 0.110f, 0.004f}, {0.985f, 0.163f, 0.112f, 0.004f},
      {0.950f, 0.175f, 0.120f, 0.006f}, {0.900f, 0.182f, 0.124f, 0.008f},
      {0.860f, 0.172f, 0.116f, 0.008f}, {0.825f, 0.130f, 0.090f, 0.006f},
      {0.800f, 0.070f, 0.055f, 0.004f}, {kCrotchY, 0.000f, 0.000f, 0.004f},
  };
  std::vector<Ring> rings;
  for (const P& p : profile) {
    Ring r;
    r.c = {0, p.y, p.z};
    r.rx = p.rx;
    r.rz = p.rz;
    // The crotch follows the thighs a little, so a stride does not pull it through them.
    if (p.y < 0.84f) {
      r.w.bone = {kHips, kThighL, kThighR, 0};
      r.w.weight = {0.6f, 0.2f, 0.2f, 0};
    } else {
      r.w = One(kHips);
    }
    rings.push_back(r);
  }
  // +x (her left) is u = 1 on the front and u = 0 on the back.
  AddHalves(m, rings, kWaistY, kCrotchY, kFrontHips, kBackHips, 0, 1, 0, 1);
}

void AddLeg(Mesh& m, float side, int thigh, int shin) {
  struct P {
    float y, x, rx, rz;
  };
  const P profile[] = {
      {kLegTopY, 0.090f, 0.088f, 0.098f},       {0.86f, 0.091f, 0.091f, 0.101f},
      {0.80f, 0.091f, 0.088f, 0.097f},          {0.70f, 0.090f, 0.078f, 0.086f},
      {0.60f, 0.088f, 0.069f, 0.075f},          {0.52f, 0.087f, 0.062f, 0.066f},
      {0.46f, 0.086f, 0.060f, 0.064f},          {0.36f, 0.086f, 0.060f, 0.064f},
      {0.24f, 0.086f, 0.058f, 0.061f},          {0.14f, 0.086f, 0.059f, 0.062f},
      {kHemY + 0.012f, 0.086f, 0.061f, 0.064f}, {kHemY, 0.086f, 0.058f, 0.061f},
      {kHemY - 0.006f, 0.086f, 0.046f, 0.048f},
  };
  std::vector<Ring> rings;
  for (const P& p : profile) {
    Ring r;
    r.c = {side * p.x, p.y, 0};
    r.rx = p.rx;
    r.rz = p.rz;
    r.w = LegWeight(p.y, thigh, shin);
    rings.push_back(r);
  }
  const float yTop = kLegTopY, yBottom = kHemY - 0.006f;
  if (side > 0) {
    // Left leg: front from the inner side (u 0.5) out to u 1; back from the outer side (u 0).
    AddHalves(m, rings, yTop, yBottom, kFrontL, kBackL, 0.5f, 1.0f, 0.0f, 0.5f);
  } else {
    AddHalves(m, rings, yTop, yBottom, kFrontR, kBackR, 0.0f, 0.5f, 0.5f, 1.0f);
  }
}

MeshPtr MakeJeansMesh() {
  auto m = std::make_shared<Mesh>();
  m->name = "ModelJeans";
  AddPelvis(*m);
  AddLeg(*m, 1, kThighL, kShinL);
  AddLeg(*m, -1, kThighR, kShinR);
  m->bindPoses = BindPoses();
  WeldNormals(*m);
  return m;
}

// --- the walk ---------------------------------------------------------------------------------

Quat Euler(float pitch, float yaw, float roll) {
  return glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(pitch), Vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(roll), Vec3(0, 0, 1));
}

// Height of the lowest point of a sole (heel or toe) over the hips' bind height, for a pose.
float FootLowest(Quat hips, int thigh, Quat thighRot, int shin, Quat shinRot) {
  const Vec3 hipAt = kSkeleton[kHips].at;
  const Vec3 thighAt = kSkeleton[thigh].at, shinAt = kSkeleton[shin].at;
  float lowest = 1e9f;
  for (Vec3 sole : {Vec3(0, 0, 0.065f), Vec3(0, 0, -0.135f)}) {
    const Vec3 local = Vec3(shinAt.x, 0, 0) + sole - shinAt;  // from the knee
    const Vec3 p =
        hipAt + hips * ((thighAt - hipAt) + thighRot * ((shinAt - thighAt) + shinRot * local));
    lowest = std::min(lowest, p.y);
  }
  return lowest;
}

// 0 at rest, 1 in full stride: she sets off and comes to a stop with her feet together.
float Envelope(float t) {
  return Smooth(0.0f, 0.35f, t) *
         (1 - Smooth(Model3D::kWalkLength - 0.45f, Model3D::kWalkLength, t));
}

// The bones' angles (pitch, yaw, roll in degrees) of one moment of the clip.
struct PoseAngles {
  Vec3 hips{0}, spine{0}, chest{0}, thighL{0}, thighR{0}, shinL{0}, shinR{0}, armL{0}, armR{0};
};

// A step of the walk at phase `ph`, `e` of the full stride.
PoseAngles WalkAngles(float ph, float e) {
  const float s = std::sin(ph), c = std::cos(ph);
  const float thighAmp = 19.0f * e;
  auto knee = [&](float phase) {
    const float k = std::max(0.0f, std::cos(phase + 0.35f));
    return -(4.0f + 48.0f * k * k) * e;
  };
  PoseAngles a;
  // A catwalk sway: the hips roll over the standing leg and twist with the stride.
  a.hips = {0, 6.0f * e * s, 4.0f * e * c};
  a.spine = {2.0f * e, -5.0f * e * s, -2.5f * e * c};
  a.chest = {0, -2.0f * e * s, -1.5f * e * c};
  a.thighL = {thighAmp * s, 0, -4.0f * e * c};
  a.thighR = {-thighAmp * s, 0, -4.0f * e * c};
  a.shinL = {knee(ph), 0, 0};
  a.shinR = {knee(ph + kPi), 0, 0};
  a.armL = {-16.0f * e * s, 0, 4.0f};
  a.armR = {16.0f * e * s, 0, -4.0f};
  return a;
}

// The pose she strikes at the end, `p` of the way in: her weight on the left leg with that
// hip popped up and turned a little, the right knee eased forward across, the chest kept to
// the camera and the left hand out at her hip. Small turns, so the jeans stay front on.
PoseAngles AddPose(PoseAngles a, float p) {
  a.hips += p * Vec3(0, 10.0f, 5.0f);
  a.spine += p * Vec3(0, -7.0f, -3.5f);
  a.chest += p * Vec3(0, -3.0f, -1.5f);
  a.thighL += p * Vec3(0, 0, -5.0f);
  a.thighR += p * Vec3(9.0f, 0, -2.0f);
  a.shinR += p * Vec3(-18.0f, 0, 0);
  a.armL += p * Vec3(-8.0f, 0, 26.0f);
  a.armR += p * Vec3(3.0f, 0, -4.0f);
  return a;
}

Quat Rot(Vec3 angles) {
  return Euler(angles.x, angles.y, angles.z);
}

AnimationClipPtr MakeWalkClip() {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Walk";
  clip->length = Model3D::kWalkLength + Model3D::kPoseLength;
  clip->loop = false;
  const int keys = 61;
  const float dt = clip->length / (keys - 1);
  // Distance so far, from the speed envelope, scaled to the walk distance.
  std::vector<float> dist(keys, 0);
  for (int i = 1; i < keys; ++i) {
    const float t = (i - 0.5f) * dt;
    dist[i] = dist[i - 1] + Envelope(t) * dt;
  }
  const float scale = Model3D::kWalkDistance / dist.back();
  for (float& d : dist) d *= scale;
  const float stride = 1.0f;  // metres a full cycle (two steps)

  std::vector<BoneTrack> tracks(kBones);
  for (int b = 0; b < kBones; ++b) tracks[b].path = BonePath(b);
  for (int i = 0; i < keys; ++i) {
    const float t = i * dt;
    // The pose begins as the last step settles, so she never stands stiff.
    const float p =
        Smooth(Model3D::kWalkLength - 0.15f, Model3D::kWalkLength + Model3D::kPoseLength - 0.1f, t);
    const PoseAngles a = AddPose(WalkAngles(2 * kPi * dist[i] / stride, Envelope(t)), p);
    const Quat hipsRot = Rot(a.hips);
    const Quat thighLRot = Rot(a.thighL), thighRRot = Rot(a.thighR);
    const Quat shinLRot = Rot(a.shinL), shinRRot = Rot(a.shinR);
    // Keep the lower foot on the ground: the hips ride up and down with the legs.
    const float lowest = std::min(FootLowest(hipsRot, kThighL, thighLRot, kShinL, shinLRot),
                                  FootLowest(hipsRot, kThighR, thighRRot, kShinR, shinRRot));
    const Vec3 hips = kSkeleton[kHips].at + Vec3(0, -lowest, -dist[i]);
    auto key = [&](int bone, Quat q) {
      tracks[bone].rotationTimes.push_back(t);
      tracks[bone].rotations.push_back(q);
    };
    tracks[kHips].positionTimes.push_back(t);
    tracks[kHips].positions.push_back(hips);
    key(kHips, hipsRot);
    key(kSpine, Rot(a.spine));
    key(kChest, Rot(a.chest));
    key(kThighL, thighLRot);
    key(kThighR, thighRRot);
    key(kShinL, shinLRot);
    key(kShinR, shinRRot);
    key(kArmL, Rot(a.armL));
    key(kArmR, Rot(a.armR));
  }
  clip->tracks = std::move(tracks);
  return clip;
}

// --- jeans colours ----------------------------------------------------------------------------

struct JeansColour {
  const char* name;
  Color tint;    // multiplies the light denim picture
  Color swatch;  // how it reads on screen
};

const JeansColour kJeans[] = {
    {"indigo", Color::Hex(0x4F6FB8), Color::Hex(0x3F5A99)},
    {"lightWash", Color::Hex(0xA9C8EE), Color::Hex(0x93B3DB)},
    {"black", Color::Hex(0x4A4A56), Color::Hex(0x34343E)},
    {"white", Color::Hex(0xFFFFFF), Color::Hex(0xF1F0EE)},
    {"pink", Color::Hex(0xFFADD0), Color::Hex(0xF59BC1)},
    {"mint", Color::Hex(0xA6F0D8), Color::Hex(0x93DEC5)},
};
constexpr int kJeansCount = static_cast<int>(sizeof(kJeans) / sizeof(kJeans[0]));

// --- small props ------------------------------------------------------------------------------

MaterialPtr FlatMaterial(const std::string& name, Color c, bool lit = true) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = c;
  m->lit = lit;
  return m;
}

SceneObject* AddMesh(Transform* parent, const std::string& name, MeshPtr mesh, MaterialPtr mat,
                     Vec3 at = {0, 0, 0}, Vec3 scale = {1, 1, 1}) {
  SceneObject* o = World::Current().CreateObject(name, parent);
  o->transform()->localPosition = at;
  o->transform()->localScale = scale;
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->material = std::move(mat);
  return o;
}

// One audience figure's shape: `tall` and `wide` stretch the body, `bun` tops the head with
// a bun.
MeshPtr MakeAudienceMesh(float tall, float wide, bool bun) {
  auto m = std::make_shared<Mesh>();
  m->name = "AudienceFigure";
  const BoneWeight none = One(0);
  auto ring = [&](float y, float rx, float rz) {
    return R(0, y * tall, 0, rx * wide, rz * wide, none, 0);
  };
  // A soft bell of a body with shoulders, a neck, and a round head: reads as a person at a
  // glance without stealing the eye from the model.
  FullTube(*m,
           {ring(1.28f, 0, 0), ring(1.27f, 0.08f, 0.06f), ring(1.22f, 0.17f, 0.11f),
            ring(1.10f, 0.19f, 0.12f), ring(0.80f, 0.17f, 0.12f), ring(0.40f, 0.19f, 0.13f),
            ring(0.05f, 0.21f, 0.14f), ring(0.0f, 0.19f, 0.13f), ring(0.0f, 0, 0)},
           10);
  const float head = 1.42f * tall;
  FullTube(*m, EllipsoidRings({0, head, 0}, {0.11f, 0.125f, 0.115f}, 8, none, CellUv(0)), 12);
  if (bun) {
    FullTube(*m,
             EllipsoidRings({0, head + 0.13f, 0.03f}, {0.06f, 0.055f, 0.06f}, 6, none, CellUv(0)),
             10);
  }
  m->boneWeights.clear();
  m->uv2.clear();
  WeldNormals(*m);
  return m;
}

MeshPtr AudienceMesh() {
  static MeshPtr mesh = MakeAudienceMesh(1, 1, false);
  return mesh;
}

// A studio sweep: floor from z0 curving up into a wall at z1, `width` wide, to `height`, its
// colour running from `bottom` at the floor's front edge to `top` at the wall's top. The
// gradient lies in the vertex colours: a texture would cost a fetch on nearly every pixel.
MeshPtr SweepMesh(float width, float z0, float z1, float radius, float height, Color bottom,
                  Color top) {
  auto m = std::make_shared<Mesh>();
  m->name = "StudioSweep";
  std::vector<Vec2> profile;  // (z, y)
  profile.push_back({z0, 0});
  const float zc = z1 - radius;
  for (int i = 0; i <= 10; ++i) {
    const float a = (kPi / 2) * i / 10;
    profile.push_back({zc + std::sin(a) * radius, radius - std::cos(a) * radius});
  }
  profile.push_back({z1, height});
  float total = 0;
  std::vector<float> along(profile.size(), 0);
  for (size_t i = 1; i < profile.size(); ++i) {
    total += glm::length(profile[i] - profile[i - 1]);
    along[i] = total;
  }
  const int cols = 8;
  for (size_t i = 0; i < profile.size(); ++i) {
    for (int k = 0; k <= cols; ++k) {
      const float x = -width / 2 + width * k / cols;
      m->positions.push_back({x, profile[i].y, profile[i].x});
      m->uv.push_back({static_cast<float>(k) / cols, along[i] / total});
      m->colors.push_back(Blend(bottom, top, along[i] / total));
    }
  }
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    for (int k = 0; k < cols; ++k) {
      const uint32_t a = static_cast<uint32_t>(i * (cols + 1) + k);
      const uint32_t b = a + 1, c = a + cols + 1, d = c + 1;
      // Seen from the front (-z) and above: b - a is +x, c - a runs along the sweep.
      m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
  }
  m->RecalculateNormals();
  return m;
}

}  // namespace

// --- public -----------------------------------------------------------------------------------

MeshPtr ModelBodyMesh() {
  static MeshPtr mesh = MakeBodyMesh();
  return mesh;
}

MeshPtr ModelJeansMesh() {
  static MeshPtr mesh = MakeJeansMesh();
  return mesh;
}

AnimationClipPtr WalkClip() {
  static AnimationClipPtr clip = MakeWalkClip();
  return clip;
}

int BodyVariantCount() {
  return kLookCount;
}

MaterialPtr BodyMaterial(int variant) {
  static std::vector<MaterialPtr> cache = [] {
    std::vector<MaterialPtr> out;
    for (int i = 0; i < kLookCount; ++i) {
      auto m = std::make_shared<Material>();
      m->name = "Body" + std::to_string(i);
      m->mainTexture = MakeAtlas(kLooks[i], i);
      m->cullBack = true;
      // Her rings are close enough that light blended from the corners reads the same, at a
      // fraction of the per-pixel cost on a screen she fills.
      m->lightPerVertex = true;
      out.push_back(m);
    }
    return out;
  }();
  return cache[static_cast<size_t>(Wrap(variant, kLookCount))];
}

int JeansColourCount() {
  return kJeansCount;
}

Color JeansSwatch(int colour) {
  return kJeans[Wrap(colour, kJeansCount)].swatch;
}

MaterialPtr JeansMaterial(int colour) {
  static std::vector<MaterialPtr> cache = [] {
    std::vector<MaterialPtr> out;
    for (const JeansColour& j : kJeans) {
      auto m = std::make_shared<Material>();
      m->name = std::string("Jeans_") + j.name;
      m->color = j.tint;
      m->mainTexture = Pictures::Denim();
      m->cullBack = true;
      // Her rings are close enough that light blended from the corners reads the same, at a
      // fraction of the per-pixel cost on a screen she fills.
      m->lightPerVertex = true;
      out.push_back(m);
    }
    return out;
  }();
  return cache[static_cast<size_t>(Wrap(colour, kJeansCount))];
}

namespace {
// A portrait of look `i` for the avatar card: a face on a disc of `back`.
TexturePtr MakePortrait(int i, Color back) {
  const BodyLook& look = kLooks[i];
  const int n = 256;
  auto t = std::make_shared<Texture>(n, n, TextureFormat::RGBA8);
  t->name = "avatar" + std::to_string(i);
  t->Fill(Color::Clear());
  Painter p(*t);
  const Vec2 c(128, 128);
  p.Circle(c, 124, back);
  // Shoulders in the top's colour, clipped to the disc.
  const Color top = look.top;
  p.Fill(
      [c](Vec2 q) {
        return Sdf::Intersect(Sdf::Ellipse(q, {128, 10}, {96, 70}), Sdf::Circle(q, c, 124));
      },
      top);
  p.RoundedRect(Rect{114, 50, 28, 50}, 12, Blend(look.skin, Color::Black(), 0.08f));
  // Hair behind, the face, the bun, the fringe.
  p.Circle({128, 222}, 30, look.hair);
  p.Fill([](Vec2 q) { return Sdf::Ellipse(q, {128, 146}, {64, 72}); }, look.hair);
  p.Fill([](Vec2 q) { return Sdf::Ellipse(q, {128, 132}, {52, 62}); }, look.skin);
  p.Fill(
      [](Vec2 q) {
        return Sdf::Intersect(Sdf::Ellipse(q, {128, 168}, {58, 38}),
                              -Sdf::Ellipse(q, {150, 130}, {70, 50}));
      },
      look.hair);
  for (float s : {-1.0f, 1.0f}) {
    p.Fill(
        [s](Vec2 q) {
          return Sdf::Ellipse(q, {128 + s * 21, 134}, {7, 10});
        },
        Color::Hex(0x2B2230));
    p.Circle({128 + s * 19, 137}, 2.5f, Color::White());
    p.Fill(
        [s](Vec2 q) {
          return Sdf::Ellipse(q, {128 + s * 34, 114}, {11, 7});
        },
        Color(1.0f, 0.5f, 0.6f, 0.45f));
  }
  const auto smile = ArcPoints({128, 116}, 14, 200, 340, 16);
  p.Polyline(smile, 4, Blend(look.skin, Color::Hex(0xC0405A), 0.7f));
  t->Apply();
  return t;
}
}  // namespace

SpritePtr AvatarPortrait(int variant) {
  static std::vector<SpritePtr> cache = [] {
    std::vector<SpritePtr> out;
    const Color backs[] = {Color::Hex(0xFFE3EC), Color::Hex(0xE7E0FF), Color::Hex(0xFFF1CF),
                           Color::Hex(0xDDF3FA)};
    for (int i = 0; i < kLookCount; ++i) {
      TexturePtr t = AssetCache::GetTexture("avatar" + std::to_string(i), "256",
                                            [i, &backs] { return MakePortrait(i, backs[i % 4]); });
      out.push_back(Sprite::FromTexture(t, t->name));
    }
    return out;
  }();
  return cache[static_cast<size_t>(Wrap(variant, kLookCount))];
}

ModelParts BuildModel(Transform* parent, const std::string& name) {
  World& w = World::Current();
  ModelParts parts;
  parts.root = w.CreateObject(name, parent);
  Transform* root = parts.root->transform();

  std::vector<Transform*> bones(kBones, nullptr);
  for (int b = 0; b < kBones; ++b) {
    const BoneDef& def = kSkeleton[b];
    Transform* up = def.parent < 0 ? root : bones[def.parent];
    const Vec3 upAt = def.parent < 0 ? Vec3(0) : kSkeleton[def.parent].at;
    SceneObject* o = w.CreateObject(def.name, up);
    o->transform()->localPosition = def.at - upAt;
    bones[b] = o->transform();
  }
  auto skinned = [&](const std::string& objName, MeshPtr mesh, MaterialPtr mat) {
    SceneObject* o = w.CreateObject(objName, root);
    auto* r = o->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = std::move(mesh);
    r->material = std::move(mat);
    for (Transform* b : bones) r->bones.emplace_back(b);
    r->rootBone = bones[kHips];
    return r;
  };
  parts.body = skinned("Body", ModelBodyMesh(), BodyMaterial(0));
  parts.jeans = skinned("Jeans", ModelJeansMesh(), JeansMaterial(0));

  // The shadow rides on the hips so it follows the walk; its disc stays on the ground.
  SceneObject* shadow = w.CreateObject("Shadow", bones[kHips]);
  auto* blob = shadow->AddComponent<BlobShadow>();
  blob->radius = 0.34f;
  blob->opacity = 0.38f;

  parts.animator = parts.root->AddComponent<Animator>();
  parts.animator->clip = WalkClip();
  parts.animator->SetEnabled(false);
  return parts;
}

Color AudienceColour(int i) {
  static const Color colours[kAudienceColours] = {
      Color::Hex(0xB9A7F2), Color::Hex(0xFF8FB1), Color::Hex(0x7FDCC0), Color::Hex(0xFFC857),
      Color::Hex(0x8EC5FF), Color::Hex(0xF6A6FF), Color::Hex(0xFFA585), Color::Hex(0x9BE7A0)};
  return colours[((i % kAudienceColours) + kAudienceColours) % kAudienceColours];
}

MaterialPtr AudienceMaterial(Color colour) {
  static std::map<uint32_t, MaterialPtr> materials;
  auto byte = [](float f) { return static_cast<uint32_t>(Clamp01(f) * 255 + 0.5f); };
  const uint32_t key = (byte(colour.r) << 16) | (byte(colour.g) << 8) | byte(colour.b);
  MaterialPtr& mat = materials[key];
  if (!mat) mat = FlatMaterial("Audience", Color(colour.r, colour.g, colour.b, 1));
  return mat;
}

MeshPtr AudienceMeshVariant(int variant) {
  static const MeshPtr meshes[kAudienceShapes] = {
      AudienceMesh(), MakeAudienceMesh(1.08f, 0.9f, false), MakeAudienceMesh(0.93f, 1.1f, true)};
  return meshes[((variant % kAudienceShapes) + kAudienceShapes) % kAudienceShapes];
}

std::vector<AnimationClipPtr> AudienceCheerClips() {
  static const std::vector<AnimationClipPtr> clips = [] {
    // The sign held up over the head (its rest: (0, 1.75, 0)), waved, bobbed or swung.
    auto make = [](const char* name, float length, Vec3 move, float roll) {
      auto clip = std::make_shared<AnimationClip>();
      clip->name = name;
      clip->length = length;
      BoneTrack track;
      track.path = "Sign";
      const int keys = 9;
      for (int i = 0; i < keys; ++i) {
        const float t = length * static_cast<float>(i) / (keys - 1);
        const float w = std::sin(2 * kPi * static_cast<float>(i) / (keys - 1));
        track.positionTimes.push_back(t);
        track.positions.push_back(Vec3(0, 1.75f, 0) + move * w);
        track.rotationTimes.push_back(t);
        track.rotations.push_back(Euler(0, 0, roll * w));
      }
      clip->tracks.push_back(std::move(track));
      return AnimationClipPtr(clip);
    };
    return std::vector<AnimationClipPtr>{make("CheerWave", 0.9f, {0.05f, 0.02f, 0}, 18),
                                         make("CheerBob", 0.6f, {0, 0.07f, 0}, 4),
                                         make("CheerSwing", 1.3f, {0.09f, 0, 0}, 10)};
  }();
  return clips;
}

SceneObject* BuildAudienceFigure(Transform* parent, Color colour) {
  return AddMesh(parent, "AudienceFigure", AudienceMesh(), AudienceMaterial(colour));
}

SceneObject* BuildRunway(Transform* parent) {
  struct Shared {
    MeshPtr cube = Mesh::Cube(1);
    MeshPtr bulb = Mesh::Sphere(0.5f, 6, 10);
    MaterialPtr floor = FlatMaterial("RunwayFloor", Color::Hex(0xFFF6F8));
    MaterialPtr strip = FlatMaterial("RunwayStrip", Color::Hex(0xFFE7A8), false);
    MaterialPtr bulbLight = FlatMaterial("RunwayBulb", Color::Hex(0xFFFBEA), false);
    MaterialPtr ground = FlatMaterial("RunwayGround", Color::Hex(0xC9B8E8));
    MaterialPtr back = FlatMaterial("RunwayBack", Color::Hex(0xF5C6DC));
    MaterialPtr arch = FlatMaterial("RunwayArch", Color::Hex(0xFFF3D6), false);
  };
  static Shared s;
  World& w = World::Current();
  SceneObject* root = w.CreateObject("Runway", parent);
  Transform* t = root->transform();
  using namespace Runway;
  const float length = kFarZ - kNearZ, midZ = (kFarZ + kNearZ) / 2;
  // The hall floor, a touch lower so the runway reads as raised.
  AddMesh(t, "Ground", s.cube, s.ground, {0, -0.06f, midZ}, {14, 0.1f, length + 8});
  AddMesh(t, "Floor", s.cube, s.floor, {0, -0.05f, midZ}, {kHalfWidth * 2, 0.1f, length});
  for (float side : {-1.0f, 1.0f}) {
    AddMesh(t, "EdgeStrip", s.cube, s.strip, {side * (kHalfWidth + 0.03f), -0.02f, midZ},
            {0.06f, 0.06f, length});
    for (float z = kNearZ + 0.3f; z < kFarZ; z += 0.7f) {
      AddMesh(t, "EdgeLight", s.bulb, s.bulbLight, {side * (kHalfWidth + 0.03f), 0.02f, z},
              {0.07f, 0.07f, 0.07f});
    }
  }
  // A backdrop wall with a glowing arch where she comes out.
  AddMesh(t, "BackWall", s.cube, s.back, {0, 4.0f, kFarZ + 0.6f}, {14, 8.2f, 0.2f});
  AddMesh(t, "ArchLeft", s.cube, s.arch, {-1.15f, 1.3f, kFarZ + 0.48f}, {0.12f, 2.6f, 0.05f});
  AddMesh(t, "ArchRight", s.cube, s.arch, {1.15f, 1.3f, kFarZ + 0.48f}, {0.12f, 2.6f, 0.05f});
  AddMesh(t, "ArchTop", s.cube, s.arch, {0, 2.6f, kFarZ + 0.48f}, {2.42f, 0.12f, 0.05f});
  return root;
}

SceneObject* BuildStudioBackdrop(Transform* parent) {
  struct Shared {
    MeshPtr sweep = SweepMesh(14, -6, 3.2f, 1.4f, 7, Color::Hex(0xFFE6EE), Color::Hex(0xE3DBFF));
    MaterialPtr mat = [] {
      auto m = std::make_shared<Material>();
      m->name = "StudioBackdrop";
      m->lightPerVertex = true;  // a gentle curve: its light barely changes across a triangle
      m->background = true;      // behind all of the studio, and the studio's whole view
      return m;
    }();
  };
  static Shared s;
  return AddMesh(parent, "StudioBackdrop", s.sweep, s.mat);
}

}  // namespace denim
