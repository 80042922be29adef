#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/core/Delegate.h"

namespace engine {

// A multicast event (a button's click, an input field's value change). A listener removed while
// the event is being invoked is not called afterwards; one added during the invocation is called
// from the next invocation on.
template <class... Args>
class Event {
 public:
  using Handler = Delegate<void(Args...)>;

  void AddListener(Handler handler) { m_handlers.emplace_back(std::move(handler)); }

  // Removes the first listener equal to `handler`; false when there is none.
  bool RemoveListener(const Handler& handler) {
    for (auto& slot : m_handlers) {
      if (slot && *slot == handler) {
        slot.reset();
        m_dirty = true;
        if (m_depth == 0) Compact();
        return true;
      }
    }
    return false;
  }

  void RemoveAllListeners() {
    for (auto& slot : m_handlers) slot.reset();
    m_dirty = true;
    if (m_depth == 0) Compact();
  }

  void Invoke(Args... args) {
    ++m_depth;
    const std::size_t count = m_handlers.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (!m_handlers[i]) continue;
      Handler handler = *m_handlers[i];  // the slot may be cleared or the vector grow meanwhile
      handler(args...);
    }
    if (--m_depth == 0) Compact();
  }

  std::size_t ListenerCount() const {
    std::size_t n = 0;
    for (auto& slot : m_handlers) n += slot.has_value();
    return n;
  }

 private:
  void Compact() {
    if (!m_dirty) return;
    std::erase_if(m_handlers, [](const std::optional<Handler>& slot) { return !slot; });
    m_dirty = false;
  }

  std::vector<std::optional<Handler>> m_handlers;
  int m_depth = 0;
  bool m_dirty = false;
};

}  // namespace engine
