#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

namespace engine {

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

void GlRenderer::SetDrawableSize(int width, int height) {
  m_width = width;
  m_height = height;
}

void GlRenderer::Render(World&, float) {
  glViewport(0, 0, m_width, m_height);
  glClearColor(0.45f, 0.62f, 0.85f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace engine
