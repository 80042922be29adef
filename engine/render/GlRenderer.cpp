/*
 * Draws each frame in a fixed order: the 3D scene first, then widgets, GUI and overlay gathered
 * into one quad batch. The platform sets the size before Render and reports the presenting time
 * afterwards, which completes that frame's entry in the timings. The statistics start afresh each
 * frame, and the overlay reads them after the scene has been drawn.
 */
#include "engine/render/GlRenderer.h"

#include <cstdio>

#include <epoxy/gl.h>

#include "engine/app/Engine.h"
#include "engine/render/DrawLists.h"
#include "engine/render/GlyphAtlasSet.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/SceneDrawer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/UiDrawer.h"
#include "engine/ui/GuiLayout.h"

namespace engine {
namespace {

constexpr int kOverlayPixels = 22;

}  // namespace

// Members are built in the order of their declaration, so the batch, glyphs and textures exist
// before the drawers that take references to them, and are destroyed after them.
GlRenderer::GlRenderer()
    : m_batch(std::make_unique<QuadBatch>()),
      m_glyphs(std::make_unique<GlyphAtlasSet>()),
      m_textures(std::make_unique<TextureCache>()),
      m_ui(std::make_unique<UiDrawer>(*m_batch, *m_glyphs, *m_textures)),
      m_scene(std::make_unique<SceneDrawer>(*m_glyphs)) {}

GlRenderer::~GlRenderer() = default;

// Only stored here; the viewport and the drawers take it up at the next Render.
void GlRenderer::SetDrawableSize(int width, int height) {
  m_width = width;
  m_height = height;
}

void GlRenderer::AfterFixedStep(World&) { m_scene->RecordFixedStep(Engine::Current().GetDrawLists()); }

void GlRenderer::PrepareText(std::string_view utf8) { m_glyphs->Prepare(utf8); }

void GlRenderer::Render(World& world, float interpolation) {
  const auto now = std::chrono::steady_clock::now();
  // The first frame has no predecessor to measure from; its zero time point would give a
  // meaningless length.
  if (m_lastRender.time_since_epoch().count() != 0) {
    m_frameSeconds[m_frameIndex] = std::chrono::duration<double>(now - m_lastRender).count();
    m_frameIndex = (m_frameIndex + 1) % m_frameSeconds.size();
    m_framesSeen = std::min(m_framesSeen + 1, m_frameSeconds.size());
  }
  m_lastRender = now;

  glViewport(0, 0, m_width, m_height);
  // The first frame is the loading curtain's: what the warm-up draws is cleared by the scene's
  // drawing at once and never shown.
  if (!m_warmedUp) {
    m_scene->WarmUp();
    m_warmedUp = true;
  }
  m_stats = RenderStats{};
  Engine& engine = Engine::Current();
  m_scene->Draw(engine.GetDrawLists(), engine.GetParticles(), m_width, m_height, interpolation, m_stats);

  // The widgets, the GUI and the overlay all add to this batch, so they must stay between Begin
  // and End.
  m_batch->Begin(m_width, m_height);
  m_ui->Draw(world, m_width, m_height, std::chrono::duration<double>(now - m_start).count());
  m_ui->DrawGui(engine.GetGui(), m_height);
  if (m_overlayVisible) DrawOverlay();
  m_batch->End();
  m_stats.uiQuads = m_batch->Quads();
  // Added to the count, not assigned, because the scene's drawing shares the same statistics.
  m_stats.drawCalls += m_batch->DrawCalls();
  m_glyphs->EndFrame();
}

void GlRenderer::Finish() { glFinish(); }

void GlRenderer::FramePresented(double presentingSeconds) {
  // The engine's figures are this frame's by now: its drawing is measured after the frame ends.
  if (!Engine::HasCurrent()) return;
  const Engine& engine = Engine::Current();
  m_timings.Add(engine.LastSimulationSeconds(), engine.LastDrawSeconds(), presentingSeconds);
}

void GlRenderer::DrawOverlay() {
  double total = 0.0;
  // These lengths run from one Render to the next, so they include waits that the phase timings
  // leave out. Sixty frames over 1.2 seconds give 50 fps.
  for (std::size_t i = 0; i < m_framesSeen; ++i) total += m_frameSeconds[i];
  const double fps = total > 0.0 ? static_cast<double>(m_framesSeen) / total : 0.0;
  // The current frame is not in these figures yet, as its times are added only after presenting;
  // the mesh counts below are already its own.
  auto ms = [&](FrameTimings::Phase phase, double fraction) { return m_timings.Percentile(phase, fraction) * 1000.0; };
  char line[320];
  std::snprintf(line, sizeof line,
                "%.1f fps, ms median / p99\nsimulation %.2f / %.2f\ndrawing %.2f / %.2f\npresenting %.2f / %.2f\n"
                "frame %.2f / %.2f\nmeshes %d (culled %d)",
                fps, ms(FrameTimings::kSimulation, 0.5), ms(FrameTimings::kSimulation, 0.99),
                ms(FrameTimings::kDrawing, 0.5), ms(FrameTimings::kDrawing, 0.99), ms(FrameTimings::kPresenting, 0.5),
                ms(FrameTimings::kPresenting, 0.99), ms(FrameTimings::kWhole, 0.5), ms(FrameTimings::kWhole, 0.99),
                m_stats.meshesDrawn, m_stats.meshesCulled);
  const float lineHeight = static_cast<float>(kOverlayPixels) * 1.2f;
  const glm::vec2 topLeft(8.0f, static_cast<float>(m_height) - 8.0f);
  // The origin is at the bottom left. The six lines of text are 26.4 pixels high each, so the
  // panel reaches 166.32 pixels below the text's top: at height 1280, from y 1105.68 up to 1280.
  m_batch->AddRect(0, glm::vec2(0.0f, topLeft.y - 6.3f * lineHeight), glm::vec2(380.0f, static_cast<float>(m_height)),
                   glm::vec2(0.0f), glm::vec2(1.0f), Color{0.0f, 0.0f, 0.0f, 0.55f});
  m_ui->DrawScreenText(line, kOverlayPixels, topLeft, Color{1.0f, 1.0f, 0.4f, 1.0f});
}

}  // namespace engine
