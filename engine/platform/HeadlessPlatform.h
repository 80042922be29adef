#pragma once

#include <cstdint>

#include "engine/platform/Platform.h"
#include "engine/platform/ScriptedInput.h"

namespace engine {

struct HeadlessSettings {
  float frameSeconds = 1.0f / 60.0f;  // every frame lasts this long, whatever the wall clock says
  std::int64_t frames = 600;          // then the run ends
  int screenWidth = 720;
  int screenHeight = 1280;
};

// The backend without a window: fixed frame times, scripted input, nothing drawn. Frames run as
// fast as the machine allows.
class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessSettings settings, ScriptedInput input = {});
  bool BeginFrame(FrameInput& frame) override;
  void EndFrame() override {}
  bool FixedFrameTimes() const override { return true; }
  std::int64_t FramesRun() const { return m_frame; }

 private:
  HeadlessSettings m_settings;
  ScriptedInput m_input;
  std::int64_t m_frame = 0;
};

}  // namespace engine
