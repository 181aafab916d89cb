/*
 * Holds the mesh's data handling and builds the simple shapes. Vertex arrays run in parallel, one
 * entry a vertex, and every three indices make a triangle wound so that (b - a) x (c - a) points
 * outwards. Changes are tracked by `version`: assignment and RecalculateNormals raise it
 * themselves, while code that writes the arrays directly has to call MarkChanged, or UvDensity
 * keeps its cached answer. The shape builders need no such call, as a new mesh starts at version 1
 * with nothing uploaded.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace denim {

namespace {
Mesh::GpuReleaser& Releaser() {
  // A local static is set up on first use, so the order in which other statics are initialised
  // does not matter.
  static Mesh::GpuReleaser r = nullptr;
  return r;
}
}  // namespace

void Mesh::SetGpuReleaser(GpuReleaser releaser) {
  Releaser() = releaser;
}

Mesh::~Mesh() {
  // Handle 0 means nothing was uploaded, so there is nothing to release.
  if (gpuHandle && Releaser()) Releaser()(gpuHandle);
}

// A copy shares no GPU buffers with its source.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      positions(o.positions),
      normals(o.normals),
      uv(o.uv),
      uv2(o.uv2),
      colors(o.colors),
      indices(o.indices),
      boneWeights(o.boneWeights),
      bindPoses(o.bindPoses) {}

Mesh& Mesh::operator=(const Mesh& o) {
  if (this == &o) return *this;
  name = o.name;
  positions = o.positions;
  normals = o.normals;
  uv = o.uv;
  uv2 = o.uv2;
  colors = o.colors;
  indices = o.indices;
  boneWeights = o.boneWeights;
  bindPoses = o.bindPoses;
  // The target keeps its own GPU handle and counts its own version on, instead of taking the
  // source's. At version 5, assigning from a mesh at version 2 gives 6; copying the 2 could match
  // an earlier upload and hide the change.
  MarkChanged();
  return *this;
}

Bounds Mesh::ComputeBounds() const {
  if (positions.empty()) return {};
  // Starts from a real vertex, since a zero box would stretch the bounds to the origin.
  Bounds b{positions[0], positions[0]};
  for (const Vec3& p : positions) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0));
  // The cross product is twice the triangle's area long, so adding it unnormalised gives larger
  // triangles more weight. A trailing partial triangle is ignored, and one with an index out of
  // range is skipped.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Left-handed, clockwise front faces: (b - a) x (c - a) points out.
    const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float len = glm::length(n);
    // Vertices without a usable triangle, or whose normals cancel out, get +y instead of a
    // division by zero.
    n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  }
  MarkChanged();
}

bool Mesh::Validate(std::string* why) const {
  auto fail = [&](const char* m) {
    if (why) *why = m;
    return false;
  };
  const size_t n = positions.size();
  // An empty optional array passes; a filled one must match the positions.
  if (!normals.empty() && normals.size() != n) return fail("normals and positions differ in count");
  if (!uv.empty() && uv.size() != n) return fail("uv and positions differ in count");
  if (!uv2.empty() && uv2.size() != n) return fail("uv2 and positions differ in count");
  if (!colors.empty() && colors.size() != n) return fail("colours and positions differ in count");
  if (!boneWeights.empty() && boneWeights.size() != n)
    return fail("bone weights and positions differ in count");
  if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
  for (uint32_t i : indices) {
    if (i >= n) return fail("an index points past the vertices");
  }
  return true;
}

float Mesh::UvDensity() const {
  if (uvDensityVersion_ == version) return uvDensity_;
  // Recorded before the checks, so the 0 of an unusable mesh is cached too and Validate does not
  // run again until the version changes.
  uvDensityVersion_ = version;
  uvDensity_ = 0;
  if (uv.size() != positions.size() || !Validate()) return 0;
  double uvArea = 0, area = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    const Vec2 du = uv[b] - uv[a], dv = uv[c] - uv[a];
    uvArea += std::abs(du.x * dv.y - du.y * dv.x) * 0.5;
    area += glm::length(glm::cross(positions[b] - positions[a], positions[c] - positions[a])) * 0.5;
  }
  // The root turns a ratio of areas into one of lengths: a 2 x 2 quad with coordinates 0..1 has
  // sqrt(1 / 4) = 0.5 coordinate units per local unit. With no surface area the result stays 0.
  if (area > 0) uvDensity_ = static_cast<float>(std::sqrt(uvArea / area));
  return uvDensity_;
}

namespace {
// `right` and `up` are half the face's extents, and the face looks along up x right. They must not
// be zero or parallel, as the normal is a normalised cross product.
void AddQuadFace(Mesh& m, Vec3 centre, Vec3 right, Vec3 up) {
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  const Vec3 normal = glm::normalize(glm::cross(up, right));
  const Vec3 corners[4] = {centre - right - up, centre - right + up, centre + right + up,
                           centre + right - up};
  const Vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(corners[i]);
    m.normals.push_back(normal);
    m.uv.push_back(uvs[i]);
  }
  // Clockwise seen from the front (against the normal) in a left-handed frame.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// Two triangles a cell over a (rings + 1) x (segments + 1) grid of vertices laid out row by row.
void AddGridIndices(Mesh& m, int rings, int segments) {
  // Indices count from vertex 0, so the grid has to be the first thing in the mesh. With 3
  // segments a row is 4 vertices; the cell at r = 1, s = 2 has a = 6 and b = 10, giving triangles
  // 6, 10, 7 and 7, 10, 11.
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = r * row + s, b = a + row;
      for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
    }
  }
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  AddQuadFace(*m, Vec3(0), Vec3(width * 0.5f, 0, 0), Vec3(0, height * 0.5f, 0));
  return m;
}

std::shared_ptr<Mesh> Mesh::Cube(float size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cube";
  const float h = size * 0.5f;
  // Each face has its own four vertices, 24 in all, so normals stay flat at the edges. The sign of
  // `right` turns the face outwards: for the back, +y x -x gives +z.
  AddQuadFace(*m, {0, 0, -h}, {h, 0, 0}, {0, h, 0});   // front, facing -z
  AddQuadFace(*m, {0, 0, h}, {-h, 0, 0}, {0, h, 0});   // back
  AddQuadFace(*m, {h, 0, 0}, {0, 0, h}, {0, h, 0});    // right
  AddQuadFace(*m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0});  // left
  AddQuadFace(*m, {0, h, 0}, {h, 0, 0}, {0, 0, h});    // top
  AddQuadFace(*m, {0, -h, 0}, {h, 0, 0}, {0, 0, -h});  // bottom
  return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int rings, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  rings = std::max(2, rings);
  segments = std::max(3, segments);
  // Both loops include their end. The last column repeats the first one's positions with u = 1
  // instead of 0, so the texture does not run backwards across the seam. Each pole is a whole row
  // of coinciding vertices, starting at the bottom where v = 0. The default 12 x 24 makes 13 * 25
  // = 325 vertices.
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float phi = v * glm::pi<float>();
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float theta = u * glm::two_pi<float>();
      const Vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi),
                   std::sin(phi) * std::sin(theta));
      m->positions.push_back(n * radius);
      m->normals.push_back(n);
      m->uv.push_back({u, v});
    }
  }
  AddGridIndices(*m, rings, segments);
  return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  segments = std::max(3, segments);
  rings = std::max(1, rings);
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float theta = u * glm::two_pi<float>();
      const Vec3 n(std::cos(theta), 0, std::sin(theta));
      m->positions.push_back(n * radius + Vec3(0, v * height, 0));
      m->normals.push_back(n);
      m->uv.push_back({u, v});
    }
  }
  // Must come before the caps are added, while the side's vertices are the only ones.
  AddGridIndices(*m, rings, segments);
  // Caps: a centre vertex and a fan each.
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? 0 : height;
    const Vec3 n(0, cap == 0 ? -1 : 1, 0);
    const uint32_t centre = static_cast<uint32_t>(m->positions.size());
    m->positions.push_back({0, y, 0});
    m->normals.push_back(n);
    m->uv.push_back({0.5f, 0.5f});
    // The rim is repeated for each cap because its normals point along y, while the side's point
    // outwards.
    for (int s = 0; s <= segments; ++s) {
      const float theta =
          static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
      m->positions.push_back({std::cos(theta) * radius, y, std::sin(theta) * radius});
      m->normals.push_back(n);
      m->uv.push_back({0.5f + 0.5f * std::cos(theta), 0.5f + 0.5f * std::sin(theta)});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = centre + 1 + s, b = a + 1;
      // The angle runs from +x towards +z, and +x x +z is -y, so centre, a, b faces down; the top
      // swaps a and b to face up.
      if (cap == 0) {
        for (uint32_t i : {centre, a, b}) m->indices.push_back(i);
      } else {
        for (uint32_t i : {centre, b, a}) m->indices.push_back(i);
      }
    }
  }
  return m;
}

}  // namespace denim
