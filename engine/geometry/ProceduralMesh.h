#pragma once

#include <memory>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/geometry/Mesh.h"

namespace engine {

// The basic shapes that object templates are built from, so that no art files are needed.
// Every shape is centred on the origin; flat faces have flat normals.
class ProceduralMesh {
 public:
  static Mesh Box(const glm::vec3& size);
  // Only some of a box's faces: bit 2 * axis for the face toward -axis, the next one for +axis.
  static Mesh BoxFaces(const glm::vec3& size, unsigned faces);
  // Upright (along y); `segments` around, at least 3.
  static Mesh Cylinder(float radius, float height, int segments = 16);
  // A ramp: the floor spans size.x by size.z, the slope rises from nothing at -z to size.y at +z.
  static Mesh Wedge(const glm::vec3& size);
  // Upright; `height` includes both caps (at least 2 * radius).
  static Mesh Capsule(float radius, float height, int segments = 16);
  // Facing up (+y), size.x by size.z; size.y is ignored.
  static Mesh Plane(const glm::vec3& size);

  // One of the shapes by name ("Box", "Cylinder", "Wedge", "Capsule", "Plane") with its size read
  // as a box around it (a cylinder or capsule takes its diameter from size.x); nullptr for an
  // unknown name.
  static std::shared_ptr<const Mesh> ByName(std::string_view shape, const glm::vec3& size, int segments = 16);
};

}  // namespace engine
