#include "engine/render/QuadBatch.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

namespace engine {
namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screenSize;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position / u_screenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() {
  o_color = texture(u_texture, v_uv) * v_color;
}
)";

std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

QuadBatch::QuadBatch() : m_program("ui quads", kVertex, kFragment) {
  m_screenSizeUniform = m_program.Uniform("u_screenSize");
  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vbo);
  glGenBuffers(1, &m_ibo);
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
  glBindVertexArray(0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m_white);
  glBindTexture(GL_TEXTURE_2D, m_white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  m_vertices.reserve(4 * 1024);
}

QuadBatch::~QuadBatch() {
  glDeleteTextures(1, &m_white);
  glDeleteBuffers(1, &m_ibo);
  glDeleteBuffers(1, &m_vbo);
  glDeleteVertexArrays(1, &m_vao);
}

void QuadBatch::Begin(int screenWidth, int screenHeight) {
  m_drawCalls = 0;
  m_quads = 0;
  m_vertices.clear();
  m_texture = 0;
  m_program.Use();
  glUniform2f(m_screenSizeUniform, static_cast<float>(std::max(1, screenWidth)),
              static_cast<float>(std::max(1, screenHeight)));
  glUniform1i(m_program.Uniform("u_texture"), 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void QuadBatch::Add(unsigned int texture, const Corners& corners, glm::vec2 uvMin, glm::vec2 uvMax,
                    const Color& color) {
  if (color.a <= 0.0f) return;
  if (texture == 0) texture = m_white;
  if (texture != m_texture && !m_vertices.empty()) Flush();
  m_texture = texture;
  const std::array<std::uint8_t, 4> rgba{ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
  m_vertices.push_back(Vertex{corners[0], uvMin, rgba});
  m_vertices.push_back(Vertex{corners[1], glm::vec2(uvMin.x, uvMax.y), rgba});
  m_vertices.push_back(Vertex{corners[2], uvMax, rgba});
  m_vertices.push_back(Vertex{corners[3], glm::vec2(uvMax.x, uvMin.y), rgba});
  ++m_quads;
}

void QuadBatch::AddRect(unsigned int texture, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                        const Color& color) {
  Add(texture, Corners{min, glm::vec2(min.x, max.y), max, glm::vec2(max.x, min.y)}, uvMin, uvMax, color);
}

void QuadBatch::End() {
  Flush();
  glBindVertexArray(0);
}

void QuadBatch::Flush() {
  if (m_vertices.empty()) return;
  const std::size_t quads = m_vertices.size() / 4;
  glBindVertexArray(m_vao);
  if (quads > m_indexCapacityQuads) {
    m_indexCapacityQuads = std::max<std::size_t>(quads, m_indexCapacityQuads * 2);
    std::vector<std::uint32_t> indices;
    indices.reserve(m_indexCapacityQuads * 6);
    for (std::uint32_t q = 0; q < m_indexCapacityQuads; ++q) {
      const std::uint32_t base = q * 4;
      for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)), m_vertices.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
  ++m_drawCalls;
  m_vertices.clear();
}

}  // namespace engine
