#pragma once

#include <array>
#include <chrono>
#include <memory>

#include "engine/app/FrameRenderer.h"
#include "engine/render/FrameTimings.h"

namespace engine {

class GlyphAtlasSet;
class QuadBatch;
class SceneDrawer;
class TextureCache;
class UiDrawer;

// What the last frame drew, for the overlay, tests and benchmarks.
struct RenderStats {
  int meshesDrawn = 0;
  int trianglesDrawn = 0;  // of the meshes, instances counted apart
  int meshesCulled = 0;   // outside the camera's view
  int labelsDrawn = 0;
  int labelsCrowdedOut = 0;  // hidden for overlapping a nearer label on screen
  int particlesDrawn = 0;
  int uiQuads = 0;
  int drawCalls = 0;
};

// Draws a frame with OpenGL 3.3 core (GLES 3 compatible shaders): the 3D view of the main
// camera, then the widget layers and the immediate-mode GUI, then the frame-time overlay when it is shown. Needs a current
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
  void AfterFixedStep(World& world) override;
  void PrepareText(std::string_view utf8) override;

  // The frame-time overlay (F3): frames per second; the median and 99th percentile of the last
  // frames' simulation, drawing and presenting, and of the whole frame, in milliseconds.
  void ToggleOverlay() { m_overlayVisible = !m_overlayVisible; }
  void SetOverlayVisible(bool visible) { m_overlayVisible = visible; }
  bool OverlayVisible() const { return m_overlayVisible; }

  const RenderStats& LastStats() const { return m_stats; }
  // Called by the platform once the frame is presented, with how long presenting took: the
  // frame's times join the overlay's window.
  void FramePresented(double presentingSeconds);
  const FrameTimings& Timings() const { return m_timings; }
  // Waits until the GL has carried out everything drawn so far; for measurements only (a
  // software rasteriser does its work here, or when the frame is presented).
  void Finish();
  // The 3D view's drawer: its light and fog settings.
  SceneDrawer& GetSceneDrawer() { return *m_scene; }

 private:
  void DrawOverlay();

  std::unique_ptr<QuadBatch> m_batch;
  std::unique_ptr<GlyphAtlasSet> m_glyphs;
  std::unique_ptr<TextureCache> m_textures;
  std::unique_ptr<UiDrawer> m_ui;
  std::unique_ptr<SceneDrawer> m_scene;
  int m_width = 720;
  int m_height = 1280;
  bool m_overlayVisible = false;
  bool m_warmedUp = false;
  RenderStats m_stats;
  FrameTimings m_timings;
  // Wall-clock lengths of the last frames, for the overlay's frames per second.
  std::array<double, 60> m_frameSeconds{};
  std::size_t m_frameIndex = 0;
  std::size_t m_framesSeen = 0;
  std::chrono::steady_clock::time_point m_lastRender{};
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace engine
