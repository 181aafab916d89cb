// A small skinned test model: a leg (a cylinder of radius 0.12 from y = 0 to 1) hanging from a
// thigh bone at y = 1, with a shin bone at y = 0.5. Above y = 0.6 the cloth follows the thigh
// alone; below 0.4 the shin alone; between, a blend.
#pragma once

#include <algorithm>
#include <memory>

#include "platform/World.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace denim::testing {

struct SkinnedLeg {
  SceneObject* root = nullptr;
  Transform* thigh = nullptr;
  Transform* shin = nullptr;
  SkinnedMeshRenderer* cloth = nullptr;

  static constexpr float kRadius = 0.12f;

  explicit SkinnedLeg(World& world, Vec3 at = {0, 0, 0}, float yaw = 0) {
    root = world.CreateObject("Leg");
    root->transform()->localPosition = at;
    root->transform()->SetLocalEulerAngles({0, yaw, 0});
    SceneObject* t = world.CreateObject("Thigh", root->transform());
    t->transform()->localPosition = {0, 1, 0};
    SceneObject* s = world.CreateObject("Shin", t->transform());
    s->transform()->localPosition = {0, -0.5f, 0};
    thigh = t->transform();
    shin = s->transform();
    auto mesh = Mesh::Cylinder(kRadius, 1, 32, 20);
    mesh->uv2 = mesh->uv;
    mesh->boneWeights.resize(mesh->positions.size());
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
      const float w = std::clamp((mesh->positions[i].y - 0.4f) / 0.2f, 0.0f, 1.0f);
      mesh->boneWeights[i] = BoneWeight{{0, 1, 0, 0}, {w, 1 - w, 0, 0}};
    }
    SceneObject* c = world.CreateObject("Cloth", root->transform());
    cloth = c->AddComponent<SkinnedMeshRenderer>();
    const Mat4 meshToWorld = c->transform()->LocalToWorld();
    mesh->bindPoses = {glm::inverse(thigh->LocalToWorld()) * meshToWorld,
                       glm::inverse(shin->LocalToWorld()) * meshToWorld};
    cloth->sharedMesh = mesh;
    cloth->material = std::make_shared<Material>();
    cloth->material->color = Color(0.2f, 0.3f, 0.7f);
    cloth->bones = {thigh, shin};
  }

  // Swings the thigh forward or back about x (degrees), like a stride.
  void Swing(float degrees) { thigh->SetLocalEulerAngles({degrees, 0, 0}); }
};

}  // namespace denim::testing
