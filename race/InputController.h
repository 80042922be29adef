#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "race/IController.h"

// Turns the primary pointer (the first finger, or the left mouse button) into the race's touch
// events: pressed, held, dragged from the press point, released. Points are pixels from the
// bottom-left with z = 0; (-1, -1, -1) while no press is in progress.
class InputController : public engine::Component, public IController {
 public:
  void OnInit() override {}
  void OnReset() override {}
  // The pointer tracking; the race controller calls it every frame before the riders' update.
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  void OnStartGame() override {}
  void OnWin(WinType) override {}
  void OnFail(FailType) override {}
  void OnPause(bool) override {}

  const glm::vec3& StartPoint() const { return m_startPoint; }
  const glm::vec3& CurrentPoint() const { return m_currentPoint; }

  engine::Event<glm::vec3> m_onTouchDown;
  engine::Event<glm::vec3> m_onTouch;
  // The press point, then the current point.
  engine::Event<glm::vec3, glm::vec3> m_onTouchMove;
  engine::Event<glm::vec3> m_onTouchUp;

 private:
  static constexpr glm::vec3 kNoPoint{-1.0f, -1.0f, -1.0f};

  glm::vec3 m_startPoint = kNoPoint;
  glm::vec3 m_currentPoint = kNoPoint;
  glm::vec3 m_lastPoint = kNoPoint;
};
