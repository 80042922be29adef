#pragma once

#include <memory>

#include "engine/app/FrameRenderer.h"

namespace engine {

// Draws a frame with OpenGL 3.3 core (GLES 3 compatible shaders): the 3D view of the active
// camera, then the widget layers, then the frame-time overlay when it is shown. Needs a current
// GL context for its whole life; the SDL platform owns one of these per window.
class GlRenderer final : public FrameRenderer {
 public:
  GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  ~GlRenderer() override;

  // The framebuffer's size in pixels, set by the platform before each frame.
  void SetDrawableSize(int width, int height);
  void Render(World& world, float interpolation) override;

  // The frame-time overlay (F3): frames per second, simulation and drawing milliseconds.
  void ToggleOverlay() { m_overlayVisible = !m_overlayVisible; }
  void SetOverlayVisible(bool visible) { m_overlayVisible = visible; }
  bool OverlayVisible() const { return m_overlayVisible; }

 private:
  bool m_overlayVisible = false;
  int m_width = 720;
  int m_height = 1280;
};

}  // namespace engine
