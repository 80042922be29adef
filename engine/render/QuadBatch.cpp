/*
 * Turns screen-space quads into tinted vertices and hands them to a QuadStream, which groups them
 * by texture and draws them. Begin resets the stream and sets the program and blend state, Add and
 * AddRect queue quads, and End draws what is still queued. Draws can also happen inside Add, so
 * the state set by Begin has to stay in place until End.
 */
#include "engine/render/QuadBatch.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

namespace engine {
namespace {

// Maps pixels to clip space: on a screen 1920 wide, x = 0 gives -1, 960 gives 0 and 1920 gives 1.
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

}  // namespace

// The attribute order must match the shader's locations 0, 1 and 2, since the stream numbers them
// as listed.
QuadBatch::QuadBatch()
    : m_program("ui quads", kVertex, kFragment),
      m_stream(sizeof(Vertex), {{2, false, offsetof(Vertex, position)},
                                {2, false, offsetof(Vertex, uv)},
                                {4, true, offsetof(Vertex, color)}}) {
  m_screenSizeUniform = m_program.Uniform("u_screenSize");

  // One white texel leaves the tint unchanged when multiplied, so plain colours need no second
  // shader.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m_white);
  glBindTexture(GL_TEXTURE_2D, m_white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps, and without them this single-level texture would
  // be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

QuadBatch::~QuadBatch() { glDeleteTextures(1, &m_white); }

void QuadBatch::Begin(int screenWidth, int screenHeight) {
  m_stream.Begin();
  m_program.Use();
  // The minimum of 1 keeps the shader from dividing by zero when the window has no area.
  glUniform2f(m_screenSizeUniform, static_cast<float>(std::max(1, screenWidth)),
              static_cast<float>(std::max(1, screenHeight)));
  glUniform1i(m_program.Uniform("u_texture"), 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that blending keeps an opaque target opaque: 0.5 over 1
  // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void QuadBatch::Add(unsigned int texture, const Corners& corners, glm::vec2 uvMin, glm::vec2 uvMax,
                    const Color& color) {
  // Leaving before the stream is touched means an invisible quad neither counts nor splits a run
  // of one texture.
  if (color.a <= 0.0f) return;
  const std::array<std::uint8_t, 4> rgba = QuadStream::PackColor(color);
  m_stream.Add(texture ? texture : m_white,
               std::array<Vertex, 4>{Vertex{corners[0], uvMin, rgba}, Vertex{corners[1], glm::vec2(uvMin.x, uvMax.y), rgba},
                                     Vertex{corners[2], uvMax, rgba}, Vertex{corners[3], glm::vec2(uvMax.x, uvMin.y), rgba}});
}

void QuadBatch::AddRect(unsigned int texture, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                        const Color& color) {
  Add(texture, Corners{min, glm::vec2(min.x, max.y), max, glm::vec2(max.x, min.y)}, uvMin, uvMax, color);
}

void QuadBatch::End() { m_stream.End(); }

}  // namespace engine
