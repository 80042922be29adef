#pragma once

// Internal to engine/log: the one spdlog logger behind engine::Log.
namespace spdlog { class logger; }

namespace engine {

class LogSinks {
 public:
  static spdlog::logger& Logger();
};

}  // namespace engine
