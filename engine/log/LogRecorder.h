#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

struct LogLine {
  LogLevel level;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

// Records every log line written while it lives (tests assert exact lines and their order).
// Lines still reach the console sink as well.
class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts() const;
  std::vector<std::string> Texts(LogLevel level) const;
  bool Contains(std::string_view text) const;
  // Index of the first line equal to text at or after `from`, or -1.
  int IndexOf(std::string_view text, int from = 0) const;
  void Clear();

 private:
  struct Impl;
  std::shared_ptr<Impl> m_impl;
};

}  // namespace engine
