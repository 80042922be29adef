#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/app/Engine.h"
#include "engine/platform/FrameInput.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/GlRenderer.h"
#include "engine/ui/UiRect.h"
#include "engine/image/Texture.h"

// A real SDL window on the offscreen driver (EGL on Mesa's llvmpipe, no display server) with a
// fresh engine drawn into it; frames last 1/60 s. Input goes through SDL's own event queue.
class OffscreenWindow : public ::testing::Test {
 protected:
  void SetUp() override { Open(720, 1280); }

  void Open(int width, int height) {
    m_platform.reset();
    engine::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.offscreen = true;
    settings.vsync = false;
    settings.fixedFrameSeconds = 1.0f / 60.0f;
    m_platform = engine::SdlPlatform::Open(settings);
    ASSERT_TRUE(m_platform) << "SDL's offscreen driver did not open a GL 3.3 window";
    m_engine.SetRenderer(m_platform->Renderer());
  }

  void TearDown() override {
    m_engine.SetRenderer(nullptr);
    m_platform.reset();
  }

  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
      engine::FrameInput frame;
      ASSERT_TRUE(m_platform->BeginFrame(frame));
      m_engine.RunFrame(frame);
      m_platform->EndFrame();
    }
  }

  // Runs one frame and returns what it drew.
  engine::Texture DrawFrame() {
    m_platform->RequestCapture();
    RunFrames(1);
    return m_platform->LastCapture();
  }

  int Width() const { return m_platform->DrawableWidth(); }
  int Height() const { return m_platform->DrawableHeight(); }

  // Window points of a drawable pixel given from the bottom-left: SDL counts from the top. The
  // offscreen window has one pixel per point.
  glm::ivec2 WindowPoint(glm::vec2 bottomLeftPixel) const {
    return glm::ivec2(static_cast<int>(bottomLeftPixel.x), static_cast<int>(static_cast<float>(Height()) - bottomLeftPixel.y));
  }
  // A click through SDL's queue: press in one frame, release in the next.
  void Click(glm::vec2 bottomLeftPixel) {
    const glm::ivec2 at = WindowPoint(bottomLeftPixel);
    ASSERT_TRUE(engine::SdlPlatform::PushMouseButton(true, at.x, at.y));
    RunFrames(1);
    ASSERT_TRUE(engine::SdlPlatform::PushMouseButton(false, at.x, at.y));
    RunFrames(1);
  }

  engine::Engine m_engine;
  std::unique_ptr<engine::SdlPlatform> m_platform;
};

// Pixel helpers over a captured frame (rows from the top); positions from the bottom-left.
struct Rgba {
  int r, g, b, a;
};
// A position off the picture is the test's own fault: it fails here in every build type, rather
// than reading a neighbouring row where assertions are compiled out.
inline Rgba PixelAt(const engine::Texture& image, int x, int yFromBottom) {
  if (x < 0 || x >= image.Width() || yFromBottom < 0 || yFromBottom >= image.Height()) {
    ADD_FAILURE() << "pixel (" << x << ", " << yFromBottom << ") is off the " << image.Width() << "x"
                  << image.Height() << " picture";
    return {0, 0, 0, 0};
  }
  const std::uint32_t p = image.PixelRgba(x, image.Height() - 1 - yFromBottom);
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
          static_cast<int>(p & 255)};
}
inline Rgba PixelAt(const engine::Texture& image, glm::vec2 bottomLeft) {
  return PixelAt(image, static_cast<int>(bottomLeft.x), static_cast<int>(bottomLeft.y));
}

// Counts the pixels for which `match` holds, inside and outside a screen rectangle, and the
// centre of those inside.
struct PixelCount {
  int inside = 0;
  int outside = 0;
  glm::vec2 centroid{0.0f};
};
inline PixelCount CountPixels(const engine::Texture& image, const engine::UiRect& rect,
                              const std::function<bool(const Rgba&)>& match) {
  PixelCount count;
  glm::dvec2 sum(0.0);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      if (!match(PixelAt(image, x, y))) continue;
      const glm::vec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      if (rect.Contains(centre)) {
        ++count.inside;
        sum += glm::dvec2(centre);
      } else {
        ++count.outside;
      }
    }
  if (count.inside > 0) count.centroid = glm::vec2(sum / static_cast<double>(count.inside));
  return count;
}
