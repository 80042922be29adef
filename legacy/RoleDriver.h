#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "legacy/BaseRole.h"
#include "race/InputController.h"

namespace engine {
class GameObject;
}  // namespace engine

// Owns and drives a scene's legacy roles, which the race itself never does: sets them up when it
// starts, starts them (and the race controller, when the scene has one) after m_startDelay
// seconds, hands the touch input's events to the protagonist roles (reading the input itself when
// no race controller does) and runs every role once per frame after the frame's updates. A camera, when given, keeps its offset to the first
// protagonist along the track.
class RoleDriver final : public engine::Component {
 public:
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  bool Started() const { return m_started; }

  void Describe(engine::FieldVisitor& v) override;

  std::vector<engine::Ref<BaseRole>> m_roles;
  engine::Ref<InputController> m_inputController;  // its touch events steer the protagonists
  engine::Ref<engine::GameObject> m_camera;        // optional
  float m_startDelay = 1.0f;                        // seconds of game time before the start

 private:
  void StartRace();
  void OnTouchDown(glm::vec3 point);
  void OnTouch(glm::vec3 point);
  void OnTouchMove(glm::vec3 startPoint, glm::vec3 currentPoint);
  void OnTouchUp(glm::vec3 point);
  BaseRole* FirstProtagonist() const;

  float m_elapsed = 0.0f;
  bool m_started = false;
  bool m_listening = false;
  glm::vec3 m_cameraOffset{0.0f};
};
