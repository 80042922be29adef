#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace engine {

struct BodyProxy;

enum class ForceMode : std::uint8_t {
  Force,           // continuous, mass-scaled: acceleration = force / mass over the next step
  Acceleration,    // continuous, mass ignored
  Impulse,         // instant, mass-scaled: velocity += force / mass
  VelocityChange,  // instant, mass ignored
};

// Makes its object a simulated body built from the colliders on the same object (triggers stay
// apart). A dynamic body's pose is written back to the transform after each physics step; a
// kinematic one follows its transform and pushes dynamic bodies without being pushed.
class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = delete;  // its body proxy is its own
  ~Rigidbody() override;

  glm::vec3 GetVelocity() const;
  void SetVelocity(const glm::vec3& velocity);
  glm::vec3 GetAngularVelocity() const;  // radians per second about each world axis
  void SetAngularVelocity(const glm::vec3& velocity);
  // Ignored while the body is not in a world or is kinematic.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

  bool IsKinematic() const { return m_isKinematic; }
  void SetIsKinematic(bool kinematic);
  bool GetUseGravity() const { return m_useGravity; }
  void SetUseGravity(bool useGravity);
  float GetMass() const { return m_mass; }
  void SetMass(float mass);
  // Fractions of linear and angular speed lost per second, 0 to 1.
  float GetDrag() const { return m_drag; }
  void SetDrag(float drag);
  float GetAngularDrag() const { return m_angularDrag; }
  void SetAngularDrag(float drag);
  bool IsSleeping() const;
  void WakeUp();
  bool IsInWorld() const { return m_proxy != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 private:
  friend class PhysicsWorld;
  void SettingsChanged();

  BodyProxy* m_proxy = nullptr;  // owned by the physics world
  float m_mass = 1.0f;
  float m_drag = 0.0f;
  float m_angularDrag = 0.05f;
  bool m_useGravity = true;
  bool m_isKinematic = false;
  // Velocities set while out of the world, applied when the body joins it.
  glm::vec3 m_velocity{0.0f};
  glm::vec3 m_angularVelocity{0.0f};
};

}  // namespace engine
