/*
 * Cuts the source meshes down to the projector's box and shows each cut on its own child renderer.
 * Frame() gives the box in world space, and Rebuild() poses each source, clips it to that box and
 * hands the cut the source's bones. The children share one material, refreshed at each rebuild.
 */
#include "platform/render/DecalProjector.h"

#include <string>

#include "platform/World.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace denim {

namespace {
constexpr float kPreviewDepthBias = 2.0f;  // over the cloth, as a lasting decal
}  // namespace

DecalFrame DecalProjector::Frame() const {
  const Transform* t = transform();
  return DecalFrame::Looking(t->Position(), -t->Forward(), t->Up(), size * t->LossyScale());
}

SkinnedMeshRenderer* DecalProjector::Projection(size_t i) {
  // Slots fill on demand, and a slot whose reference no longer resolves gets a new child.
  if (projections_.size() <= i) projections_.resize(i + 1);
  if (SkinnedMeshRenderer* r = projections_[i].Get()) return r;
  SceneObject* o = World::Current().CreateObject("Projection " + std::to_string(i), transform());
  auto* r = o->AddComponent<SkinnedMeshRenderer>();
  r->sharedMesh = std::make_shared<Mesh>();
  projections_[i] = Ref<SkinnedMeshRenderer>(r);
  return r;
}

void DecalProjector::Rebuild() {
  if (!material_) {
    material_ = std::make_shared<Material>();
    material_->name = "DecalPreview";
    material_->blend = BlendMode::Transparent;
    material_->depthBias = kPreviewDepthBias;
  }
  material_->mainTexture = picture;
  material_->color = color;
  const DecalFrame frame = Frame();
  PosedMesh posed;
  // The longer of the two lists is walked: with one source left of three, slots 1 and 2 are still
  // visited and emptied.
  const size_t n = std::max(skinnedMeshes.size(), projections_.size());
  for (size_t i = 0; i < n; ++i) {
    SkinnedMeshRenderer* source = i < skinnedMeshes.size() ? skinnedMeshes[i].Get() : nullptr;
    SkinnedMeshRenderer* out = Projection(i);
    out->material = material_;
    if (!source || !source->sharedMesh) {
      *out->sharedMesh = Mesh();  // a mesh left off the list shows nothing
      out->sharedMesh->MarkChanged();
      continue;
    }
    PoseInWorld(*source, posed);
    BuildDecalMesh(*source->sharedMesh, posed, frame, build, *out->sharedMesh);
    out->sharedMesh->name = "DecalPreview";
    // The cut reuses the source's bone weights, whose indices make sense only against the same
    // bone list.
    out->bones = source->bones;
    out->rootBone = source->rootBone;
  }
}

const Mesh* DecalProjector::ProjectedMesh(size_t i) const {
  if (i >= projections_.size() || !projections_[i]) return nullptr;
  return projections_[i]->sharedMesh.get();
}

}  // namespace denim
