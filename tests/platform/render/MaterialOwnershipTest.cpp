#include <gtest/gtest.h>

#include "platform/World.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace denim {
namespace {

TEST(MaterialOwnership, OwnMaterialNeverWritesThroughAMaterialAssignedLater) {
  World world;
  auto* r = world.CreateObject("jeans")->AddComponent<SkinnedMeshRenderer>();
  auto shared = std::make_shared<Material>();
  shared->color = Color::White();
  r->material = shared;
  r->OwnMaterial().color = Color::Black();
  EXPECT_EQ(shared->color, Color::White());
  Material* own = r->material.get();
  EXPECT_EQ(&r->OwnMaterial(), own);  // the same copy while it stays assigned

  auto pink = std::make_shared<Material>();
  pink->color = Color::Hex(0xFF88AA);
  r->material = pink;  // a shared material put on again, as a colour pick does
  r->OwnMaterial().color = Color::Black();
  EXPECT_EQ(pink->color, Color::Hex(0xFF88AA));
}

}  // namespace
}  // namespace denim
