/*
 * Cuts out the part of a mesh that lies inside a projection box and writes it as a mesh of its
 * own, with the box's u and v as texture coordinates. PoseInWorld gives the vertices where they
 * are drawn, RaycastPosed can find a spot on them, and a DecalFrame places the box. BuildDecalMesh
 * selects and clips in the posed world but writes positions, normals and bone weights in the bind
 * pose, so the result can be skinned with the same bones as its source.
 */
#include "platform/render/DecalMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/physics/TriangleBvh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Skinning.h"

namespace denim {

namespace {
// A corner of a clipped polygon: its place in the box and its weights over the triangle.
struct ClipVertex {
  Vec3 box;   // u, v, depth
  Vec3 bary;  // of corners 0, 1, 2
};
using Polygon = std::vector<ClipVertex>;

// Keeps the part of `in` where box[axis] * sign <= limit.
void ClipPlane(const Polygon& in, int axis, float sign, float limit, Polygon& out) {
  // Cleared before in is read, so the two must be different polygons.
  out.clear();
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % n];
    const float da = a.box[axis] * sign - limit, db = b.box[axis] * sign - limit;
    if (da <= 0) out.push_back(a);
    if ((da <= 0) != (db <= 0)) {
      // Reached only when a and b lie on opposite sides, so da - db is not zero. With x going from
      // 0.8 to 1.2 and a limit of 1, da is -0.2, db is 0.2 and f is 0.5.
      const float f = da / (da - db);
      out.push_back({a.box + (b.box - a.box) * f, a.bary + (b.bary - a.bary) * f});
    }
  }
}

// The blend of three corners' bone weights, the four strongest kept and summing to 1.
BoneWeight BlendWeights(const std::array<const BoneWeight*, 3>& w, Vec3 bary) {
  // Three corners with four bones each give at most 12 different bones.
  std::array<int, 12> bones{};
  std::array<float, 12> sums{};
  int used = 0;
  for (int c = 0; c < 3; ++c) {
    for (size_t k = 0; k < 4; ++k) {
      const float share = w[static_cast<size_t>(c)]->weight[k] * bary[c];
      if (share <= 0) continue;
      const int bone = w[static_cast<size_t>(c)]->bone[k];
      int slot = 0;
      while (slot < used && bones[static_cast<size_t>(slot)] != bone) ++slot;
      if (slot == used) bones[static_cast<size_t>(used++)] = bone;
      sums[static_cast<size_t>(slot)] += share;
    }
  }
  BoneWeight out;
  float total = 0;
  for (size_t k = 0; k < 4; ++k) {
    int strongest = -1;
    for (int s = 0; s < used; ++s) {
      const size_t ss = static_cast<size_t>(s);
      if (sums[ss] > 0 && (strongest < 0 || sums[ss] > sums[static_cast<size_t>(strongest)]))
        strongest = s;
    }
    if (strongest < 0) break;
    out.bone[k] = bones[static_cast<size_t>(strongest)];
    out.weight[k] = sums[static_cast<size_t>(strongest)];
    total += out.weight[k];
    // Zeroed so the next round finds the next strongest.
    sums[static_cast<size_t>(strongest)] = 0;
  }
  if (total > 0) {
    // Sums of 0.3, 0.25, 0.2, 0.15 and 0.1 lose the last; the kept 0.9 is scaled back to 1, so 0.3
    // becomes 0.333.
    for (float& x : out.weight) x /= total;
  }
  return out;
}
}  // namespace

DecalFrame DecalFrame::Looking(Vec3 centre, Vec3 direction, Vec3 up, Vec3 size) {
  DecalFrame f;
  f.centre = centre;
  f.size = size;
  const float len = glm::length(direction);
  f.forward = len > 1e-12f ? direction / len : Vec3(0, 0, 1);
  Vec3 u = up - f.forward * glm::dot(up, f.forward);
  // An up along the projection has no say: take any square one.
  if (glm::length(u) < 1e-4f) {
    // The axis chosen is never close to forward, so what is left after the next line is long
    // enough to normalise.
    u = std::abs(f.forward.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    u -= f.forward * glm::dot(u, f.forward);
  }
  f.up = glm::normalize(u);
  // Left-handed: up x forward is the right of one who looks along forward.
  f.right = glm::cross(f.up, f.forward);
  return f;
}

Vec3 DecalFrame::ToBox(Vec3 world) const {
  const Vec3 d = world - centre;
  // The centre maps to (0.5, 0.5, 0). With size.x = 2, a point 0.5 to the right gets u = 0.75. No
  // component of size may be zero.
  return {glm::dot(d, right) / size.x + 0.5f, glm::dot(d, up) / size.y + 0.5f,
          glm::dot(d, forward) / size.z};
}

void PoseInWorld(SkinnedMeshRenderer& source, PosedMesh& out) {
  out.positions.clear();
  out.normals.clear();
  if (!source.sharedMesh) return;
  std::vector<Mat4> skin;
  source.CurrentSkin(skin);
  // Skin straight into the world: the renderer's placement folded into every bone matrix.
  const Mat4 toWorld = source.transform()->LocalToWorld();
  for (Mat4& m : skin) m = toWorld * m;
  const Mesh& mesh = *source.sharedMesh;
  if (mesh.boneWeights.size() == mesh.positions.size()) {
    SkinVertices(mesh, skin, out.positions, out.normals);
    return;
  }
  // No weights: the bind pose placed by the renderer's object.
  const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(toWorld)));
  for (const Vec3& p : mesh.positions) out.positions.push_back(Vec3(toWorld * Vec4(p, 1)));
  for (const Vec3& n : mesh.normals) out.normals.push_back(glm::normalize(turn * n));
}

bool RaycastPosed(const Mesh& mesh, const PosedMesh& posed, Vec3 origin, Vec3 direction,
                  float& distance) {
  const auto& p = posed.positions;
  bool found = false;
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a >= p.size() || b >= p.size() || c >= p.size()) continue;
    float t, u, v;
    // On equal distances the earlier triangle stays. t counts in lengths of direction, so it is a
    // world distance only for a unit vector.
    if (!RayTriangle(origin, direction, p[a], p[b], p[c], t, u, v) || t >= best) continue;
    best = t;
    found = true;
  }
  if (found) distance = best;
  return found;
}

void BuildDecalMesh(const Mesh& mesh, const PosedMesh& posed, const DecalFrame& frame,
                    const DecalBuildSettings& settings, Mesh& out) {
  // out must not be mesh itself, as it is emptied before mesh is read.
  out.positions.clear();
  out.normals.clear();
  out.uv.clear();
  out.uv2.clear();
  out.indices.clear();
  out.boneWeights.clear();
  out.bindPoses = mesh.bindPoses;
  out.MarkChanged();
  const size_t n = posed.positions.size();
  if (n != mesh.positions.size()) return;
  const bool weighted = mesh.boneWeights.size() == n;
  const bool hasNormals = mesh.normals.size() == n && posed.normals.size() == n;
  // Every vertex in box space once; each triangle then needs only comparisons to be dropped.
  std::vector<Vec3> box(n);
  std::vector<uint8_t> outside(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 b = frame.ToBox(posed.positions[i]);
    box[i] = b;
    // One bit for each side of the box: x = 1.3 and y = -0.1 set 2 and 4, giving 6.
    outside[i] =
        static_cast<uint8_t>((b.x < 0) | ((b.x > 1) << 1) | ((b.y < 0) << 2) | ((b.y > 1) << 3) |
                             ((b.z < -0.5f) << 4) | ((b.z > 0.5f) << 5));
  }
  Polygon poly, scratch;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t c[3] = {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
    if (c[0] >= n || c[1] >= n || c[2] >= n) continue;
    if (outside[c[0]] & outside[c[1]] & outside[c[2]]) continue;  // all past one side
    // Only faces that look back along the projection take the picture.
    const Vec3* P = posed.positions.data();
    Vec3 facing = hasNormals ? posed.normals[c[0]] + posed.normals[c[1]] + posed.normals[c[2]]
                             : glm::cross(P[c[1]] - P[c[0]], P[c[2]] - P[c[0]]);
    const float fl = glm::length(facing);
    // Scaling minFacing by the length saves normalising: 0.5 keeps faces turned up to 60 degrees
    // from looking straight back.
    if (fl < 1e-12f || -glm::dot(facing, frame.forward) < settings.minFacing * fl) continue;
    poly = {{box[c[0]], {1, 0, 0}}, {box[c[1]], {0, 1, 0}}, {box[c[2]], {0, 0, 1}}};
    if (outside[c[0]] | outside[c[1]] | outside[c[2]]) {
      // Six cuts, two an axis; the even number leaves the result in poly. A sign of -1 turns the
      // test into a lower bound: -z <= 0.5 means z >= -0.5.
      ClipPlane(poly, 0, -1, 0, scratch);
      ClipPlane(scratch, 0, 1, 1, poly);
      ClipPlane(poly, 1, -1, 0, scratch);
      ClipPlane(scratch, 1, 1, 1, poly);
      ClipPlane(poly, 2, -1, 0.5f, scratch);
      ClipPlane(scratch, 2, 1, 0.5f, poly);
    }
    // A triangle can miss the box without lying wholly past one side; clipping then leaves
    // nothing.
    if (poly.size() < 3) continue;
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    const Vec3 bp[3] = {mesh.positions[c[0]], mesh.positions[c[1]], mesh.positions[c[2]]};
    const Vec3 faceBind = glm::cross(bp[1] - bp[0], bp[2] - bp[0]);
    for (const ClipVertex& v : poly) {
      // The weights found in the posed box place the point on the unposed triangle.
      const Vec3 p = bp[0] * v.bary.x + bp[1] * v.bary.y + bp[2] * v.bary.z;
      Vec3 nb = hasNormals ? mesh.normals[c[0]] * v.bary.x + mesh.normals[c[1]] * v.bary.y +
                                 mesh.normals[c[2]] * v.bary.z
                           : faceBind;
      const float nl = glm::length(nb);
      nb = nl > 1e-12f ? nb / nl : Vec3(0, 0, -1);
      out.positions.push_back(p + nb * settings.lift);
      out.normals.push_back(nb);
      const Vec2 uv(v.box.x, v.box.y);
      out.uv.push_back(uv);
      out.uv2.push_back(uv);
      if (weighted) {
        out.boneWeights.push_back(BlendWeights(
            {&mesh.boneWeights[c[0]], &mesh.boneWeights[c[1]], &mesh.boneWeights[c[2]]}, v.bary));
      }
    }
    // A fan keeps the source triangle's winding.
    for (uint32_t k = 1; k + 1 < poly.size(); ++k) {
      // Five corners give 0-1-2, 0-2-3 and 0-3-4; clipping by planes keeps the polygon convex, so
      // the fan stays inside it.
      out.indices.insert(out.indices.end(), {base, base + k, base + k + 1});
    }
  }
  if (!weighted) out.bindPoses.clear();
}

}  // namespace denim
