/*
 * Captures log lines in memory by adding a sink of its own to the shared logger for as long as the
 * recorder lives. The queries work on copies taken under a lock. Lines that Log::Write filters out
 * never reach the logger and so are not recorded.
 */
#include "engine/log/LogRecorder.h"

#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "engine/log/LogSinks.h"

namespace engine {

struct LogRecorder::Impl : spdlog::sinks::base_sink<std::mutex> {
  // Separate from the mutex base_sink holds around sink_it_; this one guards lines against the
  // recorder's own reads and Clear.
  mutable std::mutex linesMutex;
  std::vector<LogLine> lines;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    LogLevel level = LogLevel::Info;
    switch (msg.level) {
      case spdlog::level::trace:
      case spdlog::level::debug: level = LogLevel::Debug; break;
      case spdlog::level::info: level = LogLevel::Info; break;
      case spdlog::level::warn: level = LogLevel::Warning; break;
      // Takes in spdlog's err and critical levels alike.
      default: level = LogLevel::Error; break;
    }
    std::lock_guard lock(linesMutex);
    // The payload is a view without a terminator, valid only during this call, so it is copied by
    // length. It is the bare text, without the console pattern's level prefix.
    lines.push_back({level, std::string(msg.payload.data(), msg.payload.size())});
  }
  void flush_() override {}
};

LogRecorder::LogRecorder() : m_impl(std::make_shared<Impl>()) {
  LogSinks::Logger().sinks().push_back(m_impl);
}

LogRecorder::~LogRecorder() {
  auto& sinks = LogSinks::Logger().sinks();
  // Erases by pointer, so other recorders' sinks stay. The cast gives the element type of the sink
  // list for the comparison.
  std::erase(sinks, std::static_pointer_cast<spdlog::sinks::sink>(m_impl));
}

std::vector<LogLine> LogRecorder::Lines() const {
  std::lock_guard lock(m_impl->linesMutex);
  return m_impl->lines;
}

std::vector<std::string> LogRecorder::Texts() const {
  std::vector<std::string> out;
  for (auto& line : Lines()) out.push_back(line.text);
  return out;
}

std::vector<std::string> LogRecorder::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (auto& line : Lines())
    if (line.level == level) out.push_back(line.text);
  return out;
}

// True only when a whole line equals text; a part of a line does not count.
bool LogRecorder::Contains(std::string_view text) const { return IndexOf(text) >= 0; }

int LogRecorder::IndexOf(std::string_view text, int from) const {
  auto lines = Lines();
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].text == text) return i;
  return -1;
}

void LogRecorder::Clear() {
  std::lock_guard lock(m_impl->linesMutex);
  m_impl->lines.clear();
}

}  // namespace engine
