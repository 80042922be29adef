#pragma once

#include <memory>

// One lazily made instance of T for the process. Main thread only.
template <class T>
class Singleton {
 public:
  static T& Instance() {
    if (!m_t) m_t = std::make_unique<T>();
    return *m_t;
  }

 private:
  inline static std::unique_ptr<T> m_t;
};
