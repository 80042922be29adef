/*
 * Lends the platform's renderer to the engine for the length of a loop that ends when BeginFrame
 * returns false or stop returns true.
 */
#include "engine/platform/FrameDriver.h"

#include "engine/app/Engine.h"
#include "engine/platform/FrameInput.h"
#include "engine/platform/Platform.h"

namespace engine {

std::int64_t FrameDriver::Run(Engine& engine, Platform& platform, const std::function<bool()>& stop,
                              const std::function<void(FrameInput&)>& input) {
  engine.SetRenderer(platform.Renderer());
  if (platform.FixedFrameTimes()) engine.SetDeterministicHandOff(true);
  std::int64_t frames = 0;
  FrameInput frame;
  while (platform.BeginFrame(frame)) {
    if (input) input(frame);
    engine.RunFrame(frame);
    platform.EndFrame();
    ++frames;
    // Asked after a whole frame, so a stop that is true at once still gives a count of 1.
    if (stop && stop()) break;
  }
  engine.SetRenderer(nullptr);
  return frames;
}

}  // namespace engine
