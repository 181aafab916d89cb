/*
 * Answers ray casts against a triangle mesh, rigid or skinned. Each cast first settles which shape
 * is current and which space it lies in, rebuilding the tree only if the mesh, its version or the
 * skinned pose differs from the last build, then moves the ray into that space and turns the
 * tree's hit into world terms. A shared list of raw, non-owning pointers tells Physics which
 * colliders to try; enabling adds to it, disabling and destruction remove from it.
 */
#include "platform/physics/MeshCollider.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Skinning.h"

namespace denim {

namespace {
std::vector<MeshCollider*>& List() {
  static std::vector<MeshCollider*> list;
  return list;
}

Vec2 Corner(const std::vector<Vec2>& uvs, uint32_t i) {
  return i < uvs.size() ? uvs[i] : Vec2(0);
}

bool IsSkinned(const Mesh& m) {
  return !m.bindPoses.empty() && m.boneWeights.size() == m.positions.size();
}
}  // namespace

MeshCollider::~MeshCollider() {
  std::erase(List(), this);
}

void MeshCollider::OnEnable() {
  List().push_back(this);
}

void MeshCollider::OnDisable() {
  std::erase(List(), this);
}

const std::vector<MeshCollider*>& MeshCollider::Enabled() {
  return List();
}

SkinnedMeshRenderer* MeshCollider::SkinSource() {
  // Looked up again once a frame at most: casts in one frame share the answer.
  const int64_t frame = World::Current().frameCount;
  // An empty answer is remembered as well, so a mesh with no renderer climbs the parents only once
  // a frame.
  if (skinLookedUpFor_ == sharedMesh.get() && skinLookedUpAt_ == frame) return skin_.Get();
  skinLookedUpFor_ = sharedMesh.get();
  skinLookedUpAt_ = frame;
  if (skin_ && skin_->sharedMesh == sharedMesh) return skin_.Get();
  skin_ = Ref<SkinnedMeshRenderer>();
  for (Transform* t = transform(); t; t = t->Parent()) {
    auto* r = t->gameObject()->GetComponent<SkinnedMeshRenderer>();
    if (r && r->sharedMesh == sharedMesh) {
      skin_ = Ref<SkinnedMeshRenderer>(r);
      return r;
    }
  }
  return nullptr;
}

const Mesh* MeshCollider::CurrentShape(Mat4& toWorld) {
  const Mesh* m = sharedMesh.get();
  if (!m) return nullptr;
  SkinnedMeshRenderer* skin = IsSkinned(*m) ? SkinSource() : nullptr;
  if (!skin) {
    toWorld = transform()->LocalToWorld();
    if (builtFrom_ != m || builtVersion_ != m->version) {
      bvh_.Build(m->positions, m->indices);
      builtFrom_ = m;
      builtVersion_ = m->version;
      pose_.clear();
    }
    return m;
  }
  // The posed vertices are in the renderer's space, not this object's, so the renderer's placement
  // goes with them.
  toWorld = skin->transform()->LocalToWorld();
  skin->CurrentSkin(nextPose_);
  if (builtFrom_ == m && builtVersion_ == m->version && nextPose_ == pose_) return &posed_;
  std::swap(pose_, nextPose_);
  SkinVertices(*m, pose_, posed_.positions, posed_.normals);
  posed_.uv = m->uv;
  posed_.uv2 = m->uv2;
  posed_.indices = m->indices;
  bvh_.Build(posed_.positions, posed_.indices);
  builtFrom_ = m;
  builtVersion_ = m->version;
  return &posed_;
}

bool MeshCollider::Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit) {
  Mat4 toWorld;
  const Mesh* m = CurrentShape(toWorld);
  if (!m) return false;
  // In the shape's space with the world direction carried over unnormalised, t stays the
  // world distance.
  if (toWorld != toWorld_) {
    toWorld_ = toWorld;
    toLocal_ = glm::inverse(toWorld);
  }
  const Mat4& toLocal = toLocal_;
  const Vec3 lo = Vec3(toLocal * Vec4(origin, 1));
  // With the object scaled by 2, dir (0, 0, 1) becomes (0, 0, 0.5) here; a hit at t = 3 is 1.5
  // local units away, which is 3 in the world.
  const Vec3 ld = Vec3(toLocal * Vec4(dir, 0));
  TriangleHit th;
  if (!bvh_.Raycast(lo, ld, maxDistance, th)) return false;
  // The tree reorders triangles, but each keeps its place in the index list: triangle 5 starts at
  // index 15.
  const size_t i = static_cast<size_t>(th.triangle) * 3;
  const uint32_t i0 = m->indices[i], i1 = m->indices[i + 1], i2 = m->indices[i + 2];
  const Vec3 a = m->positions[i0], b = m->positions[i1], c = m->positions[i2];
  const float w = 1 - th.u - th.v;
  hit.point = origin + dir * th.t;
  hit.distance = th.t;
  hit.collider = this;
  hit.object = gameObject();
  hit.triangleIndex = th.triangle;
  // Normals go through the inverse transpose, so scaled colliders keep them square.
  const Vec3 n = glm::transpose(glm::mat3(toLocal)) * glm::cross(b - a, c - a);
  // The sign follows the corner order and is not turned towards the ray, so this may point along
  // dir.
  hit.normal = glm::normalize(n);
  hit.textureCoord = Corner(m->uv, i0) * w + Corner(m->uv, i1) * th.u + Corner(m->uv, i2) * th.v;
  hit.textureCoord2 =
      Corner(m->uv2, i0) * w + Corner(m->uv2, i1) * th.u + Corner(m->uv2, i2) * th.v;
  return true;
}

}  // namespace denim
