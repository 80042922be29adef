/*
 * Collects quads as raw vertex bytes and draws each run that shares a texture with one indexed
 * call. AddBytes flushes when the texture changes, and End flushes the last run, so quads reach
 * the screen in the order added. The index buffer holds the same pattern for every quad and is
 * rebuilt only when a run outgrows it.
 */
#include "engine/render/QuadStream.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <epoxy/gl.h>

namespace engine {

QuadStream::QuadStream(std::size_t vertexSize, std::initializer_list<Attribute> attributes) : m_vertexSize(vertexSize) {
  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vbo);
  glGenBuffers(1, &m_ibo);
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  GLuint location = 0;
  for (const Attribute& attribute : attributes) {
    glEnableVertexAttribArray(location);
    // Records the buffer bound to GL_ARRAY_BUFFER in the vertex array, so m_vbo has to be bound
    // before this loop.
    glVertexAttribPointer(location, attribute.components, attribute.normalizedBytes ? GL_UNSIGNED_BYTE : GL_FLOAT,
                          attribute.normalizedBytes ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(vertexSize),
                          reinterpret_cast<void*>(attribute.offset));
    ++location;
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
  // Room for a crowded frame up front (every label and particle of a pile-up), so a frame that
  // draws more quads than the last one allocates nothing.
  constexpr std::size_t kReservedQuads = 1024;
  GrowIndices(kReservedQuads);
  // Unbinding the vertex array first keeps later element buffer bindings elsewhere from replacing
  // the one stored in it.
  glBindVertexArray(0);
  m_vertices.reserve(4 * kReservedQuads * vertexSize);
}

QuadStream::~QuadStream() {
  glDeleteBuffers(1, &m_ibo);
  glDeleteBuffers(1, &m_vbo);
  glDeleteVertexArrays(1, &m_vao);
}

std::array<std::uint8_t, 4> QuadStream::PackColor(const Color& color) {
  auto byte = [](float channel) {
    // Clamping comes before the conversion so that values out of range saturate instead of
    // wrapping; 0.5 becomes 127.5 and rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
  };
  return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

void QuadStream::Begin() {
  m_drawCalls = 0;
  m_quads = 0;
  // Keeps the capacity, so later frames reuse the storage.
  m_vertices.clear();
  m_texture = 0;
}

void QuadStream::AddBytes(unsigned int texture, const void* vertices, std::size_t vertexSize) {
  assert(vertexSize == m_vertexSize);
  // The queued vertices belong to the previous texture and must be drawn before m_texture changes.
  if (texture != m_texture && !m_vertices.empty()) Flush();
  m_texture = texture;
  const auto* bytes = static_cast<const std::byte*>(vertices);
  m_vertices.insert(m_vertices.end(), bytes, bytes + 4 * vertexSize);
  ++m_quads;
}

void QuadStream::End() {
  Flush();
  glBindVertexArray(0);
}

void QuadStream::Flush() {
  if (m_vertices.empty()) return;
  // The vector counts bytes: with 20-byte vertices a quad takes 80, so 240 bytes are 3 quads and
  // 18 indices.
  const std::size_t quads = m_vertices.size() / (4 * m_vertexSize);
  glBindVertexArray(m_vao);
  // Needs the vertex array bound, as the index buffer binding is part of its state. At least
  // doubling keeps rebuilds rare: from 1024, a run of 1100 quads grows it to 2048 and one of 3000
  // to 3000.
  if (quads > m_indexCapacityQuads) GrowIndices(std::max<std::size_t>(quads, m_indexCapacityQuads * 2));
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size()), m_vertices.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
  ++m_drawCalls;
  m_vertices.clear();
}

void QuadStream::GrowIndices(std::size_t quads) {
  m_indexCapacityQuads = quads;
  std::vector<std::uint32_t> indices;
  indices.reserve(m_indexCapacityQuads * 6);
  // Two triangles share the diagonal from corner 0 to corner 2; quad 1 gets 4, 5, 6 and 4, 6, 7.
  for (std::uint32_t q = 0; q < m_indexCapacityQuads; ++q)
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + i);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
}

}  // namespace engine
