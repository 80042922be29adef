#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "riders/MountSkin.h"

// A rider's mount: the body that moves through the world, the animated model, the place label and
// the skins. Riders reach the engine's body and animator only through it.
class BaseMount : public engine::Component {
 public:
  // Each name is both a state of the bike's animator and a trigger parameter of it.
  struct AnimState {
    static constexpr const char* Idle = "Idle";
    static constexpr const char* Up = "Up";
    static constexpr const char* Run = "Run";
    static constexpr const char* Rest = "Rest";
    static constexpr const char* Down = "Down";
    static constexpr const char* Speedup = "Speedup";
    static constexpr const char* Departures = "Departures";
    static constexpr const char* Landing = "Landing";
    static constexpr const char* LeftAttack = "LeftAttack";
    static constexpr const char* RightAttack = "RightAttack";
    static constexpr const char* LeftHit = "LeftHit";
    static constexpr const char* RightHit = "RightHit";
  };

  virtual void Move(const glm::vec3& motion) = 0;
  virtual bool IsGrounded() const = 0;
  virtual glm::vec3 Velocity() const = 0;
  virtual void Play(const std::string& name) = 0;
  virtual void SetTrigger(const std::string& name) = 0;
  virtual void ResetTrigger(const std::string& name) = 0;
  virtual bool IsPlayingByName(const std::string& name) const = 0;
  virtual void SetRanking(int ranking) = 0;
  virtual void ToRogdll() = 0;
  virtual void ToDefault() = 0;
  virtual void SetAnimatorSpeed(float speed) = 0;

  engine::GameObject* GetModel() const { return m_model.Get(); }
  MountSkin& GetMountSkin() { return m_mountSkin; }
  const MountSkin& GetMountSkin() const { return m_mountSkin; }

  void Describe(engine::FieldVisitor& v) override;

 protected:
  engine::Ref<engine::GameObject> m_model;  // the visual model; its rigid bodies and colliders form the ragdoll
  MountSkin m_mountSkin;
};
