// Linear blend skinning on the CPU: pure math, no GL, so it is testable and the decal
// system can read the skinned vertices.
#pragma once

#include <span>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Mesh.h"

namespace denim {

// Per bone: the matrix taking a vertex from the mesh's bind space to the output space
// (output-from-world * bone-to-world * bindPose).
void ComputeSkinMatrices(std::span<const Mat4> boneToWorld, std::span<const Mat4> bindPoses,
                         const Mat4& outputFromWorld, std::vector<Mat4>& out);

// Writes the skinned positions (and normals, when the mesh has them) of `mesh`. A vertex
// without weights, or with a bone index outside `skin`, keeps its bind position for that
// slot's share. `outPositions`/`outNormals` are resized to the vertex count.
void SkinVertices(const Mesh& mesh, std::span<const Mat4> skin, std::vector<Vec3>& outPositions,
                  std::vector<Vec3>& outNormals);

}  // namespace denim
