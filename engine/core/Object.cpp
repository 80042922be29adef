/*
 * Gives each constructed object an id from an atomic counter, and lets weak references notice its
 * end through a token.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> g_nextInstanceId{1};
std::shared_ptr<const void> MakeToken() { return std::make_shared<char>(0); }
int NextInstanceId() { return g_nextInstanceId.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

Object::Object() : m_instanceId(NextInstanceId()) {}

Object::Object(const Object& other) : m_name(other.m_name), m_instanceId(NextInstanceId()) {}

// Keeps this object's own id and token, so references to it still hold after assignment.
Object& Object::operator=(const Object& other) {
  m_name = other.m_name;
  return *this;
}

Object::~Object() = default;

std::weak_ptr<const void> Object::LifeToken() const {
  if (m_lifeEnded) return {};  // expired: a reference made now must not outlive the memory
  if (!m_lifeToken) m_lifeToken = MakeToken();
  return m_lifeToken;
}

void Object::EndLife() {
  m_lifeEnded = true;
  // Drops the owning pointer kept here, which expires the weak tokens already handed out.
  m_lifeToken.reset();
}

}  // namespace engine
