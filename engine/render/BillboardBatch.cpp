/*
 * Draws textured, tinted and fogged quads that the vertex shader turns toward the camera. The
 * constructor builds the program, the vertex stream and a fallback dot texture; after that each
 * batch runs Begin, any number of Add calls, then End. Begin sets the uniforms and GL state that
 * the queued quads rely on, so other GL state changes should stay out of the batch.
 */
#include "engine/render/BillboardBatch.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

namespace engine {
namespace {

// All four corners of a quad carry the same centre; only the offset along the camera axes
// separates them. Distance is taken from the moved corner, in world units like the fog range.
constexpr const char* kVertex = R"(
layout(location = 0) in vec3 a_center;
layout(location = 1) in vec2 a_offset;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProjection;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_cameraPosition;
out vec2 v_uv;
out vec4 v_color;
out float v_distance;
void main() {
  vec3 world = a_center + u_right * a_offset.x + u_up * a_offset.y;
  v_uv = a_uv;
  v_color = a_color;
  v_distance = length(world - u_cameraPosition);
  gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

// Fog grows linearly: with a range of 10 to 30, distance 20 gives 0.5. The 0.001 floor avoids
// dividing by zero when both ends are equal. Alpha is left alone, so fog recolours a quad without
// filling in its transparent parts.
constexpr const char* kFragment = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
in float v_distance;
uniform sampler2D u_texture;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
layout(location = 0) out vec4 o_color;
void main() {
  vec4 color = texture(u_texture, v_uv) * v_color;
  float fog = clamp((v_distance - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 0.001), 0.0, 1.0);
  o_color = vec4(mix(color.rgb, u_fogColor, fog), color.a);
}
)";

}  // namespace

// The attributes are listed in the order of the shader's locations 0 to 3, so a change to Vertex
// must be carried through here and in the shader.
BillboardBatch::BillboardBatch()
    : m_program("billboards", kVertex, kFragment),
      m_stream(sizeof(Vertex), {{3, false, offsetof(Vertex, center)},
                                {2, false, offsetof(Vertex, offset)},
                                {2, false, offsetof(Vertex, uv)},
                                {4, true, offsetof(Vertex, color)}}) {

  // A soft dot: full inside, fading over the outer third.
  constexpr int kSide = 32;
  std::vector<std::uint8_t> dot(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kSide * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / kSide * 2.0f - 1.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Alpha stays at 1 up to a radius of 2/3 and reaches 0 at 1; a radius of 0.8 gives 0.6. The
      // corners lie beyond 1 and clamp to 0.
      const float alpha = std::clamp((1.0f - r) * 3.0f, 0.0f, 1.0f);
      std::uint8_t* p = &dot[static_cast<std::size_t>((y * kSide + x) * 4)];
      // White, so the vertex colour alone decides the tint.
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
    }
  glGenTextures(1, &m_dot);
  glBindTexture(GL_TEXTURE_2D, m_dot);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, dot.data());
  // Only level 0 is uploaded, and the default minifying filter would need mipmaps to sample it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

BillboardBatch::~BillboardBatch() { glDeleteTextures(1, &m_dot); }

void BillboardBatch::Begin(const glm::mat4& viewProjection, const glm::vec3& right, const glm::vec3& up,
                           const glm::vec3& cameraPosition, const Color& fogColor, float fogStart, float fogEnd) {
  m_stream.Begin();
  m_program.Use();
  glUniformMatrix4fv(m_program.Uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(m_program.Uniform("u_right"), 1, glm::value_ptr(right));
  glUniform3fv(m_program.Uniform("u_up"), 1, glm::value_ptr(up));
  glUniform3fv(m_program.Uniform("u_cameraPosition"), 1, glm::value_ptr(cameraPosition));
  glUniform3f(m_program.Uniform("u_fogColor"), fogColor.r, fogColor.g, fogColor.b);
  glUniform2f(m_program.Uniform("u_fogRange"), fogStart, fogEnd);
  glUniform1i(m_program.Uniform("u_texture"), 0);
  glEnable(GL_DEPTH_TEST);
  // Quads still test against depth but leave none behind, so one quad's transparent edge cannot
  // hide another behind it.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha gets its own source factor so that an opaque target stays opaque: 0.5 over 1 gives 0.5 +
  // 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void BillboardBatch::Add(unsigned int texture, const glm::vec3& center, glm::vec2 offsetMin, glm::vec2 offsetMax,
                         glm::vec2 uvMin, glm::vec2 uvMax, const Color& color) {
  if (color.a <= 0.0f) return;
  const std::array<std::uint8_t, 4> rgba = QuadStream::PackColor(color);
  m_stream.Add(texture ? texture : m_dot,
               std::array<Vertex, 4>{Vertex{center, offsetMin, uvMin, rgba},
                                     Vertex{center, {offsetMin.x, offsetMax.y}, {uvMin.x, uvMax.y}, rgba},
                                     Vertex{center, offsetMax, uvMax, rgba},
                                     Vertex{center, {offsetMax.x, offsetMin.y}, {uvMax.x, uvMin.y}, rgba}});
}

void BillboardBatch::End() {
  m_stream.End();
  // Depth writes must come back on after the stream ends, because a masked depth buffer also
  // ignores clears.
  glDepthMask(GL_TRUE);
}

}  // namespace engine
