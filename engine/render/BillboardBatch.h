#pragma once

#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "engine/render/GlProgram.h"
#include "engine/render/QuadStream.h"

namespace engine {

// Camera-facing quads in the 3D view (place labels, particles): each quad is a world-space
// centre and offsets along the camera's right and up axes, so it always faces the viewer. Depth
// tested against the meshes, not written, alpha blended. Needs a current GL context.
class BillboardBatch {
 public:
  BillboardBatch();
  BillboardBatch(const BillboardBatch&) = delete;
  BillboardBatch& operator=(const BillboardBatch&) = delete;
  ~BillboardBatch();

  // `right` and `up` are the camera's axes in world space.
  void Begin(const glm::mat4& viewProjection, const glm::vec3& right, const glm::vec3& up, const glm::vec3& cameraPosition,
             const Color& fogColor, float fogStart, float fogEnd);
  // texture 0: a soft round dot (particles). Offsets in world units, min bottom-left.
  void Add(unsigned int texture, const glm::vec3& center, glm::vec2 offsetMin, glm::vec2 offsetMax, glm::vec2 uvMin,
           glm::vec2 uvMax, const Color& color);
  void End();
  int DrawCalls() const { return m_stream.DrawCalls(); }

 private:
  struct Vertex {
    glm::vec3 center;
    glm::vec2 offset;
    glm::vec2 uv;
    std::array<std::uint8_t, 4> color;
  };

  GlProgram m_program;
  QuadStream m_stream;
  unsigned int m_dot = 0;
};

}  // namespace engine
