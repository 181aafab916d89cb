#include "components/RandomMesh.h"

#include "components/RandomPick.h"
#include "platform/render/MeshRenderer.h"

namespace denim {

void RandomMesh::Start() {
  auto* target = GetComponent<MeshRenderer>();
  if (!target) throw ContentError("RandomMesh has no MeshRenderer");
  const MeshPtr& choice = PickOne(meshes, "meshes");
  target->mesh = choice;  // the renderer holds the mesh: it is the object's mesh filter
}

}  // namespace denim
