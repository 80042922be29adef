#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/core/Color.h"
#include "engine/render/GlProgram.h"
#include "engine/render/QuadStream.h"

namespace engine {

// Textured, tinted quads in screen pixels (bottom-left origin), alpha blended in the order they
// are added; consecutive quads with the same texture go out in one draw call. Needs a current
// GL context.
class QuadBatch {
 public:
  // Corners in the order bottom-left, top-left, top-right, bottom-right.
  using Corners = std::array<glm::vec2, 4>;

  QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;
  ~QuadBatch();

  void Begin(int screenWidth, int screenHeight);
  // texture 0 means plain colour.
  void Add(unsigned int texture, const Corners& corners, glm::vec2 uvMin, glm::vec2 uvMax, const Color& color);
  void AddRect(unsigned int texture, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
               const Color& color);
  void End();

  int DrawCalls() const { return m_stream.DrawCalls(); }
  int Quads() const { return m_stream.Quads(); }

 private:
  struct Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    std::array<std::uint8_t, 4> color;
  };

  GlProgram m_program;
  int m_screenSizeUniform = -1;
  QuadStream m_stream;
  unsigned int m_white = 0;
};

}  // namespace engine
