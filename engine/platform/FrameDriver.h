#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class Engine;
class Platform;

// Runs frames of `engine` on `platform` until the platform ends the run or `stop` says so.
class FrameDriver {
 public:
  static std::int64_t Run(Engine& engine, Platform& platform, const std::function<bool()>& stop = {});
};

}  // namespace engine
