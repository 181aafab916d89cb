/*
 * Turns a ray hit on a posed skinned mesh into a new child object that draws a decal on the same
 * skeleton. The search poses each active candidate and keeps the nearest hit's pose, which then
 * feeds the cutting of the decal mesh. Every failure returns before the object is created, so a
 * failed call leaves the scene and the count as they were.
 */
#include "platform/render/SkinnedDecalSystem.h"

#include <limits>

#include "platform/World.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace denim {

namespace {
// The decal wins the depth test over the cloth it lies on at every distance.
constexpr float kDecalDepthBias = 2.0f;
}  // namespace

SceneObject* SkinnedDecalSystem::CreateDecal(const DecalType& type, Vec3 rayOrigin,
                                             Vec3 rayDirection, Vec3 up) {
  const float len = glm::length(rayDirection);
  if (len < 1e-12f) return nullptr;
  const Vec3 dir = rayDirection / len;
  // The nearest managed mesh along the ray, in its current pose.
  SkinnedMeshRenderer* target = nullptr;
  PosedMesh posed, candidate;
  float best = std::numeric_limits<float>::max();
  for (const Ref<SkinnedMeshRenderer>& r : skinnedMeshes) {
    if (!r || !r->sharedMesh || !r->gameObject()->activeInHierarchy()) continue;
    PoseInWorld(*r.Get(), candidate);
    float t;
    // On equal distances the mesh listed first wins: with hits at 2.0, 1.5 and 1.5, the second is
    // kept.
    if (!RaycastPosed(*r->sharedMesh, candidate, rayOrigin, dir, t) || t >= best) continue;
    best = t;
    target = r.Get();
    // Keeps the winner's pose, which the next pass would otherwise overwrite in candidate.
    std::swap(posed, candidate);
  }
  if (!target) return nullptr;

  const DecalFrame frame = DecalFrame::Looking(rayOrigin + dir * best, dir, up,
                                               Vec3(type.size.x, type.size.y, type.depth));
  auto mesh = std::make_shared<Mesh>();
  BuildDecalMesh(*target->sharedMesh, posed, frame, build, *mesh);
  if (mesh->indices.empty()) return nullptr;
  mesh->name = type.name.empty() ? "Decal" : type.name;

  SceneObject* o =
      World::Current().CreateObject("Decal " + std::to_string(created_ + 1), transform());
  // Nothing lowers this count, so a destroyed decal's number is not used again.
  ++created_;
  auto* r = o->AddComponent<SkinnedMeshRenderer>();
  r->sharedMesh = mesh;
  // The decal's weights hold indices into this list, so it must keep the source's order.
  r->bones = target->bones;
  r->rootBone = target->rootBone;
  auto material = std::make_shared<Material>();
  material->name = mesh->name;
  material->color = type.color;
  if (type.picture) {
    material->mainTexture = type.picture->Clone();
    material->mainTexture->name = o->name + " picture";
  }
  material->blend = BlendMode::Transparent;
  material->depthBias = kDecalDepthBias;
  r->material = std::move(material);
  if (onDecalObjectCreated) onDecalObjectCreated(o);
  return o;
}

}  // namespace denim
