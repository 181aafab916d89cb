#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/render/Skinning.h"

namespace denim {

Material& SkinnedMeshRenderer::OwnMaterial() {
  if (!material) material = std::make_shared<Material>();
  if (material.get() != ownMaterial_) {
    material = material->Clone();
    ownMaterial_ = material.get();
  }
  return *material;
}

void SkinnedMeshRenderer::CurrentSkin(std::vector<Mat4>& out) const {
  out.clear();
  if (!sharedMesh) return;
  const Mat4 localFromWorld = transform()->WorldToLocal();
  const size_t n = sharedMesh->bindPoses.size();
  out.resize(n, Mat4(1));
  for (size_t i = 0; i < n; ++i) {
    Transform* bone = i < bones.size() ? bones[i].Get() : nullptr;
    // A missing or dead bone holds its part of the mesh in the bind pose.
    if (!bone) continue;
    out[i] = localFromWorld * bone->LocalToWorld() * sharedMesh->bindPoses[i];
  }
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
  if (!sharedMesh) {
    out = Mesh();
    return;
  }
  std::vector<Mat4> skin;
  CurrentSkin(skin);
  const Mesh& src = *sharedMesh;
  out.name = src.name;
  SkinVertices(src, skin, out.positions, out.normals);
  out.uv = src.uv;
  out.uv2 = src.uv2;
  out.colors = src.colors;
  out.indices = src.indices;
  out.boneWeights = src.boneWeights;
  out.bindPoses = src.bindPoses;
  out.MarkChanged();
}

const Mesh* SkinnedMeshRenderer::SkinnedForFrame(int64_t frame) {
  if (!sharedMesh) return nullptr;
  const Mesh& src = *sharedMesh;
  if (skinnedFrame_ == frame && skinned_.VertexCount() == src.VertexCount()) {
    return &skinned_;
  }
  skinnedFrame_ = frame;
  CurrentSkin(nextSkin_);
  // A pose that has not moved over an unchanged mesh (a model standing still) keeps its
  // vertices, and so its GPU copy is not sent again.
  const bool same = skinnedFrom_.lock() == sharedMesh && skinnedVersion_ == src.version &&
                    nextSkin_ == skin_ && skinned_.VertexCount() == src.VertexCount();
  if (same) return &skinned_;
  std::swap(skin_, nextSkin_);
  SkinVertices(src, skin_, skinned_.positions, skinned_.normals);
  // Only the moving parts are copied each frame; the rest when the source changed.
  if (skinnedFrom_.lock() != sharedMesh || skinnedVersion_ != src.version ||
      skinned_.indices.size() != src.indices.size() || skinned_.uv.size() != src.uv.size() ||
      skinned_.colors.size() != src.colors.size()) {
    skinned_.name = src.name;
    skinned_.uv = src.uv;
    skinned_.uv2 = src.uv2;
    skinned_.colors = src.colors;
    skinned_.indices = src.indices;
  }
  skinnedFrom_ = sharedMesh;
  skinnedVersion_ = src.version;
  skinned_.MarkChanged();
  return &skinned_;
}

Bounds SkinnedMeshRenderer::WorldBounds() {
  // Its own skinning, not the frame's cached one: bones may still move later this frame.
  Mesh posed;
  BakeMesh(posed);
  if (posed.positions.empty()) return Bounds{};
  const Mat4 toWorld = transform()->LocalToWorld();
  const Vec3 first = Vec3(toWorld * Vec4(posed.positions[0], 1));
  Bounds b{first, first};
  for (const Vec3& p : posed.positions) {
    const Vec3 w = Vec3(toWorld * Vec4(p, 1));
    b.min = glm::min(b.min, w);
    b.max = glm::max(b.max, w);
  }
  return b;
}

}  // namespace denim
