#pragma once

#include "engine/geometry/Bounds.h"
#include "engine/physics/ColliderShape.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;
struct ColliderProxy;

// A collision shape on a scene object, in the physics world while it is active and enabled. It
// follows its object's transform (scale included) at every physics step; on an object with a
// Rigidbody it is part of that body. A trigger collides with nothing and reports the colliders and
// character bodies that enter and leave it (OnTriggerEnter / OnTriggerExit on both objects).
// Game registries key colliders on GetInstanceID().
class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider&) = delete;  // its collider proxy is its own
  ~Collider() override;

  bool IsTrigger() const { return m_isTrigger; }
  void SetIsTrigger(bool isTrigger);
  // The enabled Rigidbody on this object that this collider is a part of, if any.
  Rigidbody* GetAttachedRigidbody() const;
  // World-space box around the collider as the physics world holds it; empty while not in a world.
  Bounds GetBounds() const;
  // Whether the collider is in the physics world now (active and enabled).
  bool IsInWorld() const { return m_proxy != nullptr; }

  virtual ColliderShape GetShape() const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 protected:
  // A subclass calls this after a change to a field that shapes it.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  ColliderProxy* m_proxy = nullptr;  // owned by the physics world
  bool m_isTrigger = false;
};

}  // namespace engine
