#pragma once

#include <glm/vec3.hpp>

#include "riders/BaseCharacter.h"
#include "riders/NpcState.h"

class BasePlayerCharacter;

// A computer rider: a small state machine and the answer to the player's side attack.
class BaseNpcCharacter : public BaseCharacter {
 public:
  // m_state = Idle, then its entry.
  void OnInit() override;
  // m_state = Run, then its entry.
  void OnStartGame() override;
  // The current state's per-frame step; the times are not passed on.
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  int GetRanking() const override { return m_ranking; }
  // Only a new place reaches the mount's label.
  void SetRanking(int ranking) override;
  glm::vec3 Velocity() const override { return m_velocity; }

  // m_state = state, then its entry.
  void ToState(NpcState state);

  virtual void BeAttacked(BasePlayerCharacter& player) = 0;

  NpcState m_state = NpcState::Idle;

 protected:
  virtual void StateEnter(NpcState state) = 0;
  virtual void StateUpdate(NpcState state) = 0;

  int m_ranking = 0;           // 1 = leading; 0 until the roster first ranks
  glm::vec3 m_velocity{0.0f};  // written by the concrete rider after each physics step
};
