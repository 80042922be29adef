#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "race/IController.h"

// The older, simpler rider: a component on a rider object with a four-state lifecycle and the
// race phases of a sub-controller. The race never holds one; a scene that wants roles drives
// them itself (see RoleDriver). Touch points are screen pixels from the bottom-left, z = 0.
class BaseRole : public engine::Component, public IController {
 public:
  enum class State : std::int32_t {
    Idle = 0,
    Run = 1,
    Win = 2,
    Fail = 3,
  };

  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  virtual bool IsGrounded() const = 0;
  void OnInit() override;
  void OnStartGame() override;
  void OnReset() override;
  void OnFail(FailType) override {}
  void OnPause(bool) override {}
  void OnWin(WinType) override {}
  virtual void OnStateEnter(State) {}
  virtual void OnStateUpdate(State) {}
  virtual void OnTouchDown(const glm::vec3&) {}
  virtual void OnTouch(const glm::vec3&) {}
  virtual void OnTouchMove(const glm::vec3&, const glm::vec3&) {}
  virtual void OnTouchUp(const glm::vec3&) {}

  void SwtichState(State state);
  State GetState() const { return m_state; }
  bool IsProtagonist() const { return m_isProtagonist; }

  void Describe(engine::FieldVisitor& v) override;

 protected:
  std::int32_t m_roleID = 0;   // not read
  std::int32_t m_mountID = 0;  // not read
  bool m_isProtagonist = false;  // the player's role: accelerates only while the screen is held
  State m_state = State::Idle;
};
