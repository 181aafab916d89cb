#include "platform/physics/MeshCollider.h"

#include <algorithm>

namespace denim {

namespace {
std::vector<MeshCollider*>& List() {
  static std::vector<MeshCollider*> list;
  return list;
}
}  // namespace

void MeshCollider::OnEnable() { List().push_back(this); }

void MeshCollider::OnDisable() { std::erase(List(), this); }

const std::vector<MeshCollider*>& MeshCollider::Enabled() { return List(); }

}  // namespace denim
