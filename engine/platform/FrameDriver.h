#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class Engine;
class Platform;

struct FrameInput;

// Runs frames of `engine` on `platform` until the platform ends the run or `stop` (asked after
// every frame) says so. `input` sees each frame's input after the platform filled it and before
// the frame runs: to add to it or to record it.
class FrameDriver {
 public:
  static std::int64_t Run(Engine& engine, Platform& platform, const std::function<bool()>& stop = {},
                          const std::function<void(FrameInput&)>& input = {});
};

}  // namespace engine
