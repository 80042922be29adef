/*
 * Builds each shape by working out its corners or rings of points and appending triangles to an
 * initially empty mesh. Flat faces go through AddTriangle, which settles the winding from the
 * normal it is given. Curved sides go through AddRingBand, which trusts its caller instead: rings
 * must come from Around and be passed lower one first. ByName picks a builder and wraps its result
 * as an immutable shared mesh.
 */
#include "engine/geometry/ProceduralMesh.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

// Appends a triangle wound counter-clockwise around `normal`, whatever order the corners come in.
void AddTriangle(Mesh& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& normal) {
  // The cross product points to the side from which a, b, c run counter-clockwise; a negative dot
  // means that is the back, and swapping two corners turns the triangle over.
  if (glm::dot(glm::cross(b - a, c - a), normal) < 0.0f) std::swap(b, c);
  // Taken before the pushes, so the indices refer to this triangle's own three vertices. Sharing
  // none with neighbours keeps edges sharp: a full box has 6 * 2 * 3 = 36 vertices.
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  for (const glm::vec3& p : {a, b, c}) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(normal);
  }
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

// Corners in order around the face.
void AddQuad(Mesh& mesh, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
             const glm::vec3& normal) {
  // Both halves share the diagonal a-c, so corners given in crossing order would overlap instead
  // of filling the face.
  AddTriangle(mesh, a, b, c, normal);
  AddTriangle(mesh, a, c, d, normal);
}

// Smooth-shaded triangle strip between two rings of points on a surface of revolution about y.
void AddRingBand(Mesh& mesh, const std::vector<glm::vec3>& lower, const std::vector<glm::vec3>& upper,
                 const std::vector<glm::vec3>& lowerNormals, const std::vector<glm::vec3>& upperNormals) {
  const std::size_t n = lower.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Wraps to close the ring: with 16 points, i = 15 joins back to 0. The other three vectors are
    // indexed by the same i and j, so they must be as long as `lower`.
    const std::size_t j = (i + 1) % n;
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), {lower[i], lower[j], upper[j], upper[i]});
    mesh.normals.insert(mesh.normals.end(), {lowerNormals[i], lowerNormals[j], upperNormals[j], upperNormals[i]});
    // Around(i) turns from +x toward +z, so lower i, upper j, lower j is counter-clockwise from outside.
    mesh.indices.insert(mesh.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
}

glm::vec3 Around(int i, int segments) {
  const float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
  return glm::vec3(std::cos(angle), 0.0f, std::sin(angle));
}

}  // namespace

Mesh ProceduralMesh::Box(const glm::vec3& size) { return BoxFaces(size, 0x3F); }

Mesh ProceduralMesh::BoxFaces(const glm::vec3& size, unsigned faces) {
  Mesh mesh;
  const glm::vec3 h = 0.5f * size;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    for (float side : {-1.0f, 1.0f}) {
      // For axis 1 and side +1 this tests bit 3, the +y face; 0x3F sets bits 0 to 5, all six
      // faces.
      if (!(faces & (1u << (2 * axis + (side > 0.0f ? 1 : 0))))) continue;
      glm::vec3 normal(0.0f);
      normal[axis] = side;
      glm::vec3 corners[4];
      // These signs walk around the square in the order AddQuad needs. The turn is the wrong way
      // for one of the two sides, which AddTriangle corrects.
      const float us[4] = {-1, 1, 1, -1};
      const float vs[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        corners[k][axis] = side * h[axis];
        corners[k][u] = us[k] * h[u];
        corners[k][v] = vs[k] * h[v];
      }
      AddQuad(mesh, corners[0], corners[1], corners[2], corners[3], normal);
    }
  }
  return mesh;
}

Mesh ProceduralMesh::Cylinder(float radius, float height, int segments) {
  // Also keeps Around from dividing by zero.
  segments = std::max(segments, 3);
  Mesh mesh;
  const float h = 0.5f * height;
  std::vector<glm::vec3> lower, upper, normals;
  for (int i = 0; i < segments; ++i) {
    const glm::vec3 dir = Around(i, segments);
    lower.push_back(dir * radius + glm::vec3(0, -h, 0));
    upper.push_back(dir * radius + glm::vec3(0, h, 0));
    normals.push_back(dir);
  }
  AddRingBand(mesh, lower, upper, normals, normals);
  // The caps are fans around a centre point. They repeat the rim points with vertical normals, so
  // the rim is not shaded as a smooth continuation of the side.
  for (int i = 0; i < segments; ++i) {
    const int j = (i + 1) % segments;
    AddTriangle(mesh, glm::vec3(0, h, 0), upper[i], upper[j], glm::vec3(0, 1, 0));
    AddTriangle(mesh, glm::vec3(0, -h, 0), lower[i], lower[j], glm::vec3(0, -1, 0));
  }
  return mesh;
}

Mesh ProceduralMesh::Wedge(const glm::vec3& size) {
  Mesh mesh;
  const glm::vec3 h = 0.5f * size;
  const glm::vec3 lowLeft(-h.x, -h.y, -h.z), lowRight(h.x, -h.y, -h.z);
  const glm::vec3 backLeft(-h.x, -h.y, h.z), backRight(h.x, -h.y, h.z);
  const glm::vec3 topLeft(-h.x, h.y, h.z), topRight(h.x, h.y, h.z);
  AddQuad(mesh, lowLeft, lowRight, backRight, backLeft, glm::vec3(0, -1, 0));
  AddQuad(mesh, backLeft, backRight, topRight, topLeft, glm::vec3(0, 0, 1));
  // Perpendicular to the slope's direction (0, size.y, size.z): for size (2, 3, 4) it is (0, 0.8,
  // -0.6), up and toward -z.
  const glm::vec3 slopeNormal = glm::normalize(glm::vec3(0.0f, size.z, -size.y));
  AddQuad(mesh, lowLeft, lowRight, topRight, topLeft, slopeNormal);
  AddTriangle(mesh, lowLeft, backLeft, topLeft, glm::vec3(-1, 0, 0));
  AddTriangle(mesh, lowRight, backRight, topRight, glm::vec3(1, 0, 0));
  return mesh;
}

Mesh ProceduralMesh::Capsule(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  // With 16 segments this gives 4 steps of 22.5 degrees, the same angle as between neighbours
  // around the axis.
  const int rings = std::max(segments / 4, 2);  // latitude steps per cap
  // Half the length of the straight part: radius 0.5 and height 2 give 0.5. A height below the
  // diameter gives 0, which leaves a sphere.
  const float half = std::max(0.5f * height - radius, 0.0f);
  Mesh mesh;
  // Latitudes from the bottom pole to the top pole; the cylinder is the band between the caps.
  std::vector<std::vector<glm::vec3>> points, normals;
  for (int cap = 0; cap < 2; ++cap) {
    for (int r = 0; r <= rings; ++r) {
      const float t = static_cast<float>(r) / static_cast<float>(rings);
      // The bottom cap runs from -90 degrees to 0 and the top one from 0 to 90. Both include the
      // equator, so the pair of equal rings in the middle spans the cylinder wall.
      const float lat = cap == 0 ? -glm::half_pi<float>() * (1.0f - t) : glm::half_pi<float>() * t;
      const float offset = cap == 0 ? -half : half;
      std::vector<glm::vec3> ring, ringNormals;
      for (int i = 0; i < segments; ++i) {
        // Of unit length, so it serves both as the offset from the cap's centre and as the normal.
        const glm::vec3 dir = Around(i, segments) * std::cos(lat) + glm::vec3(0, std::sin(lat), 0);
        ring.push_back(dir * radius + glm::vec3(0, offset, 0));
        ringNormals.push_back(dir);
      }
      points.push_back(std::move(ring));
      normals.push_back(std::move(ringNormals));
    }
  }
  // For 16 segments there are 10 rings and so 9 bands, or 8 when the two equators coincide.
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    if (glm::distance(points[k][0], points[k + 1][0]) < 1e-7f) continue;  // caps meet when there is no cylinder
    AddRingBand(mesh, points[k], points[k + 1], normals[k], normals[k + 1]);
  }
  return mesh;
}

Mesh ProceduralMesh::Plane(const glm::vec3& size) {
  Mesh mesh;
  const float x = 0.5f * size.x;
  const float z = 0.5f * size.z;
  AddQuad(mesh, glm::vec3(-x, 0, -z), glm::vec3(x, 0, -z), glm::vec3(x, 0, z), glm::vec3(-x, 0, z), glm::vec3(0, 1, 0));
  return mesh;
}

std::shared_ptr<const Mesh> ProceduralMesh::ByName(std::string_view shape, const glm::vec3& size, int segments) {
  // Names must match exactly, including case. The segment count matters only to the round shapes,
  // which also ignore size.z: a cylinder of size (2, 3, 5) has radius 1 and height 3.
  if (shape == "Box") return std::make_shared<const Mesh>(Box(size));
  if (shape == "Cylinder") return std::make_shared<const Mesh>(Cylinder(0.5f * size.x, size.y, segments));
  if (shape == "Wedge") return std::make_shared<const Mesh>(Wedge(size));
  if (shape == "Capsule") return std::make_shared<const Mesh>(Capsule(0.5f * size.x, size.y, segments));
  if (shape == "Plane") return std::make_shared<const Mesh>(Plane(size));
  return nullptr;
}

}  // namespace engine
