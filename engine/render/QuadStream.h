#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

// Textured quads streamed to the GL in runs that share a texture: the vertex array and buffers,
// the index pattern of the quads (grown when a run outgrows it) and one draw call per run. The
// widget batch and the billboard batch are this stream with their own vertices and shaders; the
// caller binds the program and sets the state. Needs a current GL context.
class QuadStream {
 public:
  // One vertex attribute at `location` = its index in the list: floats, or bytes read as 0-1.
  struct Attribute {
    int components = 0;
    bool normalizedBytes = false;
    std::size_t offset = 0;  // in the vertex, bytes
  };

  QuadStream(std::size_t vertexSize, std::initializer_list<Attribute> attributes);
  QuadStream(const QuadStream&) = delete;
  QuadStream& operator=(const QuadStream&) = delete;
  ~QuadStream();

  // Starts a frame's stream: nothing queued, no draw calls yet.
  void Begin();
  // Queues a quad of four vertices (corners bottom-left, top-left, top-right, bottom-right);
  // a change of texture sends the run queued so far.
  template <class Vertex>
  void Add(unsigned int texture, const std::array<Vertex, 4>& corners) {
    static_assert(std::is_standard_layout_v<Vertex>, "vertices go to the GL as bytes");
    AddBytes(texture, corners.data(), sizeof(Vertex));
  }
  // Sends what is queued.
  void End();

  int DrawCalls() const { return m_drawCalls; }
  int Quads() const { return m_quads; }

  // A colour as four bytes, clamped to 0-1 and rounded.
  static std::array<std::uint8_t, 4> PackColor(const Color& color);

 private:
  void AddBytes(unsigned int texture, const void* vertices, std::size_t vertexSize);
  void Flush();
  // With the stream's vertex array bound: indices for at least `quads` quads in the index buffer.
  void GrowIndices(std::size_t quads);

  std::size_t m_vertexSize;
  unsigned int m_vao = 0;
  unsigned int m_vbo = 0;
  unsigned int m_ibo = 0;
  std::size_t m_indexCapacityQuads = 0;
  std::vector<std::byte> m_vertices;  // this run's
  unsigned int m_texture = 0;
  int m_drawCalls = 0;
  int m_quads = 0;
};

}  // namespace engine
