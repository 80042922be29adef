#pragma once

#include <memory>
#include <string>

namespace engine {

// Base of scene objects and components: a name and a process-unique instance id.
// Copies (template clones) get a fresh id and a fresh life token.
class Object {
 public:
  Object();
  Object(const Object& other);
  Object& operator=(const Object& other);
  virtual ~Object();

  int GetInstanceID() const { return m_instanceId; }

  // Expires when the object is freed; Ref<T> watches it. Made on first use: most objects are
  // never referenced, and cloning is dominated by allocations.
  std::weak_ptr<const void> LifeToken() const;
  // From now on references to it read as null: its destruction is final, though the memory may
  // go a little later (a batch of destructions frees its objects together).
  void EndLife();

 protected:
  std::string m_name;

 private:
  int m_instanceId;
  mutable std::shared_ptr<const void> m_lifeToken;
  bool m_lifeEnded = false;
};

}  // namespace engine
