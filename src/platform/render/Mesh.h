// A triangle mesh: positions, normals, two UV sets, vertex colours, indices, and for skinning up to
// four bone weights a vertex with the bind poses (bone space from the mesh's space). CPU data the
// game reads and writes; the renderer uploads it when `version` changed since its last upload.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace denim {

struct BoneWeight {
  std::array<int, 4> bone{0, 0, 0, 0};
  std::array<float, 4> weight{0, 0, 0, 0};  // sums to 1 over the used slots
};

struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
};

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // empty: the renderer draws it unlit-flat
  std::vector<Vec2> uv;
  std::vector<Vec2> uv2;
  std::vector<Color> colors;            // empty, or one a vertex: times the material colour
  std::vector<uint32_t> indices;        // triangles
  std::vector<BoneWeight> boneWeights;  // empty, or one a vertex
  std::vector<Mat4> bindPoses;          // one a bone

  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const { return indices.size() / 3; }
  Bounds ComputeBounds() const;
  // Smooth normals: each vertex gets the area-weighted sum of its triangles' normals.
  void RecalculateNormals();
  // Marks the data changed so the next draw uploads it.
  void MarkChanged() { ++version; }
  // False (with the reason) when indices point past the vertices or arrays differ in size.
  bool Validate(std::string* why = nullptr) const;
  // Texture coordinate units per local unit over the surface; 0 without coordinates or when
  // the mesh is not valid. Worked out once a version (the renderer asks every frame).
  float UvDensity() const;

  uint64_t version = 1;
  // The renderer's slot for the GPU copy; 0 before the first upload. Freed with the mesh.
  uint32_t gpuHandle = 0;
  uint64_t gpuVersion = 0;
  using GpuReleaser = void (*)(uint32_t handle);
  static void SetGpuReleaser(GpuReleaser releaser);

  // Simple shapes for scenes and tests, centred on the origin.
  static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);  // facing -z
  static std::shared_ptr<Mesh> Cube(float size = 1);
  // A UV sphere of `rings` x `segments`.
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int rings = 12, int segments = 24);
  // A capped cylinder along y, from 0 to height, for limbs and bodies.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1, int segments = 16,
                                        int rings = 1);

 private:
  mutable uint64_t uvDensityVersion_ = 0;  // the version uvDensity_ was worked out for
  mutable float uvDensity_ = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace denim
