#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error, Off };

// The engine's log: information, warning and error lines, behind spdlog.
class Log {
 public:
  static void Debug(std::string_view text);
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  static void SetLevel(LogLevel level);
  static LogLevel Level();
  // Parses "debug", "info", "warning", "error", "off"; false on anything else.
  static bool ParseLevel(std::string_view name, LogLevel& level);
};

}  // namespace engine
