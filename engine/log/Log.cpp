/*
 * Filters log lines by a global level and sends those that pass to one shared spdlog logger, which
 * prints to stderr. The named helpers all go through Write, the one place where the level is
 * checked.
 */
#include "engine/log/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/log/LogSinks.h"

namespace engine {
namespace {

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Off: return spdlog::level::off;
  }
  return spdlog::level::info;
}

// The threshold Write compares against, by the order of the LogLevel enumerators: at Warning,
// Debug and Info lines are dropped.
LogLevel g_level = LogLevel::Info;

}  // namespace

spdlog::logger& LogSinks::Logger() {
  // Built on the first call and kept for the rest of the run, so sinks added to it later stay
  // attached until removed.
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto made = std::make_shared<spdlog::logger>("bikerace", sink);
    made->set_pattern("%^[%L]%$ %v");
    // Lets everything through, which leaves g_level as the only filter; flushing at trace level
    // pushes out each line at once.
    made->set_level(spdlog::level::trace);
    made->flush_on(spdlog::level::trace);
    return made;
  }();
  return *logger;
}

void Log::Write(LogLevel level, std::string_view text) {
  // Off is a threshold, not a level for lines, so a line written with it is dropped even when
  // g_level is Off too.
  if (level < g_level || level == LogLevel::Off) return;
  // The text goes in as an argument, not as the format string, so braces in it are printed as they
  // are.
  LogSinks::Logger().log(ToSpd(level), "{}", text);
}

void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::SetLevel(LogLevel level) { g_level = level; }
LogLevel Log::Level() { return g_level; }

// Matches are exact and case-sensitive, "warn" is accepted as well as "warning", and level is left
// unchanged on failure.
bool Log::ParseLevel(std::string_view name, LogLevel& level) {
  if (name == "debug") level = LogLevel::Debug;
  else if (name == "info") level = LogLevel::Info;
  else if (name == "warning" || name == "warn") level = LogLevel::Warning;
  else if (name == "error") level = LogLevel::Error;
  else if (name == "off") level = LogLevel::Off;
  else return false;
  return true;
}

}  // namespace engine
