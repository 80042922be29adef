#pragma once

#include <memory>

#include "engine/geometry/Mesh.h"

namespace engine {

// A component that holds triangles which others on its object may share: a mesh collider without
// a mesh of its own takes the one of the renderer beside it, without physics knowing drawing.
class MeshSource {
 public:
  virtual ~MeshSource() = default;
  // nullptr when there is no mesh.
  virtual const std::shared_ptr<const Mesh>& GetMesh() const = 0;
};

}  // namespace engine
