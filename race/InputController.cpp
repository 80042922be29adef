#include "race/InputController.h"

#include <glm/geometric.hpp>

#include "engine/input/Input.h"

namespace {

// The engine's approximate vector equality.
bool Approximately(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

}  // namespace

void InputController::OnUpdate(float, float) {
  using engine::Input;
  if (Input::GetMouseButtonDown(0)) {
    m_startPoint = m_currentPoint = m_lastPoint = Input::MousePosition();
    m_onTouchDown.Invoke(m_currentPoint);
  }
  if (Input::GetMouseButton(0)) {
    // The point as it was before this frame's reading (the press point in the press frame).
    m_onTouch.Invoke(m_currentPoint);
    m_currentPoint = Input::MousePosition();
    if (!Approximately(m_currentPoint, m_lastPoint)) {
      m_onTouchMove.Invoke(m_startPoint, m_currentPoint);
      m_lastPoint = m_currentPoint;
    }
  }
  if (Input::GetMouseButtonUp(0)) {
    m_onTouchUp.Invoke(m_currentPoint);
    m_startPoint = m_currentPoint = m_lastPoint = kNoPoint;
  }
}
