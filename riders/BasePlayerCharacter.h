#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "riders/BaseCharacter.h"
#include "riders/PlayerState.h"

class BaseNpcCharacter;

// The rider the player steers: a small state machine and the touch operations that the touch input
// reaches during a race.
class BasePlayerCharacter : public BaseCharacter {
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
  void ToState(PlayerState state);

  virtual void Attack(const std::vector<BaseNpcCharacter*>& npcs) = 0;
  // Points are screen positions in pixels.
  virtual void OnTouchDown(const glm::vec3& point) = 0;
  virtual void OnTouch(const glm::vec3& point) = 0;
  virtual void OnTouchMove(const glm::vec3& startPoint, const glm::vec3& currentPoint) = 0;
  virtual void OnTouchUp(const glm::vec3& point) = 0;

  PlayerState m_state = PlayerState::Idle;

 protected:
  virtual void StateEnter(PlayerState state) = 0;
  virtual void StateUpdate(PlayerState state) = 0;

  int m_ranking = 0;               // 1 = leading; 0 until the roster first ranks
  glm::vec3 m_velocity{0.0f};      // written by the concrete rider after each physics step
};
