// The geometry shared by the decal projector and the skinned-decal system: a box in the world
// that a picture is projected through, and the clipping of a skinned mesh's current triangles
// to it. The result is a skinned mesh itself (bind-space positions, the source's bone weights
// and bind poses), so it follows the skeleton like the cloth it was cut from.
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/render/Mesh.h"

namespace denim {

class SkinnedMeshRenderer;

// The picture's right, up and the projection direction (into the surface), unit and square;
// `size` is the box's width, height and depth in world units around `centre`. The picture's
// (0, 0) is at centre - right * w/2 - up * h/2.
struct DecalFrame {
  Vec3 centre{0, 0, 0};
  Vec3 right{1, 0, 0};
  Vec3 up{0, 1, 0};
  Vec3 forward{0, 0, 1};
  Vec3 size{0.1f, 0.1f, 0.1f};

  // A frame looking along `direction` with the picture's up as close to `up` as it can be.
  static DecalFrame Looking(Vec3 centre, Vec3 direction, Vec3 up, Vec3 size);
  // (u, v, depth): u and v run 0..1 over the picture, depth -0.5..0.5 through the box.
  Vec3 ToBox(Vec3 world) const;
};

struct DecalBuildSettings {
  // Faces turned further than this from the projection are left out (cosine of the angle).
  float minFacing = 0.15f;
  // Each vertex is lifted this far off the cloth along its normal (mesh units).
  float lift = 0.0015f;
};

// The current pose of `source` in the world: positions (and normals, when it has them).
struct PosedMesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
};
void PoseInWorld(SkinnedMeshRenderer& source, PosedMesh& out);

// The nearest crossing of the ray with the posed triangles, as a distance along the unit
// `direction`; false when it misses.
bool RaycastPosed(const Mesh& mesh, const PosedMesh& posed, Vec3 origin, Vec3 direction,
                  float& distance);

// Clips the posed triangles of `mesh` to `frame`'s box into `out`: bind-space positions
// (lifted along the bind normals), the picture's coordinates in uv and uv2, blended bone
// weights (four at most a vertex) and the mesh's bind poses. Replaces what `out` held.
void BuildDecalMesh(const Mesh& mesh, const PosedMesh& posed, const DecalFrame& frame,
                    const DecalBuildSettings& settings, Mesh& out);

}  // namespace denim
