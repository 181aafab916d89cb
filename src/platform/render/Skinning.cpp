/*
 * Deforms vertices on the CPU with a weighted blend of up to four bone matrices each. The matrices
 * already join bind pose, bone and output space, so SkinVertices writes in whatever space they
 * lead to.
 */
#include "platform/render/Skinning.h"

#include <algorithm>

namespace denim {

void ComputeSkinMatrices(std::span<const Mat4> boneToWorld, std::span<const Mat4> bindPoses,
                         const Mat4& outputFromWorld, std::vector<Mat4>& out) {
  // Bones and bind poses pair by index; the longer list's surplus is ignored.
  const size_t n = std::min(boneToWorld.size(), bindPoses.size());
  out.resize(n);
  for (size_t i = 0; i < n; ++i) out[i] = outputFromWorld * boneToWorld[i] * bindPoses[i];
}

void SkinVertices(const Mesh& mesh, std::span<const Mat4> skin, std::vector<Vec3>& outPositions,
                  std::vector<Vec3>& outNormals) {
  const size_t n = mesh.positions.size();
  const bool hasNormals = mesh.normals.size() == n;
  const bool hasWeights = mesh.boneWeights.size() == n;
  outPositions.resize(n);
  outNormals.resize(hasNormals ? n : 0);
  const int boneCount = static_cast<int>(skin.size());
  for (size_t v = 0; v < n; ++v) {
    const Vec4 p(mesh.positions[v], 1);
    if (!hasWeights) {
      outPositions[v] = mesh.positions[v];
      if (hasNormals) outNormals[v] = mesh.normals[v];
      continue;
    }
    const BoneWeight& bw = mesh.boneWeights[v];
    // The blended matrix: one matrix-vector product a vertex instead of four.
    Mat4 m(0);
    // Sums the weight that reached a valid bone. With 0.75 on a valid bone and 0.25 on an index
    // out of range, used is 0.75 and the identity matrix gets the other 0.25.
    float used = 0;
    for (int k = 0; k < 4; ++k) {
      const float w = bw.weight[static_cast<size_t>(k)];
      if (w == 0) continue;
      const int b = bw.bone[static_cast<size_t>(k)];
      if (b < 0 || b >= boneCount) continue;
      m += skin[static_cast<size_t>(b)] * w;
      used += w;
    }
    // Shares with no valid bone stay in the bind pose.
    if (used < 1) m += Mat4(1) * (1 - used);
    outPositions[v] = Vec3(m * p);
    if (hasNormals) {
      // The 3x3 part leaves out translation, which must not turn a normal. Blending can change its
      // length, hence the division below.
      const Vec3 nn = glm::mat3(m) * mesh.normals[v];
      const float len = glm::length(nn);
      outNormals[v] = len > 1e-12f ? nn / len : mesh.normals[v];
    }
  }
}

}  // namespace denim
