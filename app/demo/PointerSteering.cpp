#include "app/demo/PointerSteering.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"

namespace {

// Where the pointer's ray from the main camera meets the level y = height; false when it does
// not (no camera, or the ray runs level or upward).
bool PointerOnGround(float height, glm::vec3& out) {
  engine::Camera* camera = engine::Camera::Main();
  const int width = engine::Input::ScreenWidth();
  const int screenHeight = engine::Input::ScreenHeight();
  if (!camera || width <= 0 || screenHeight <= 0) return false;
  const engine::Transform& eye = camera->GetTransform();
  const glm::vec3 pointer = engine::Input::MousePosition();
  // Pointer to -1..1 across the screen, then to a direction through the vertical field of view.
  const float ndcX = pointer.x / static_cast<float>(width) * 2.0f - 1.0f;
  const float ndcY = pointer.y / static_cast<float>(screenHeight) * 2.0f - 1.0f;
  const float tanHalf = std::tan(glm::radians(camera->GetFieldOfView()) * 0.5f);
  const float aspect = static_cast<float>(width) / static_cast<float>(screenHeight);
  const glm::vec3 direction =
      glm::normalize(eye.Forward() + eye.Right() * (ndcX * tanHalf * aspect) + eye.Up() * (ndcY * tanHalf));
  if (direction.y > -1e-4f) return false;
  const glm::vec3 origin = eye.Position();
  out = origin + direction * ((height - origin.y) / direction.y);
  return true;
}

}  // namespace

void PointerSteering::Describe(engine::FieldVisitor& v) {
  v("m_speed", m_speed);
  v("m_gravity", m_gravity);
  v("m_stopDistance", m_stopDistance);
}

void PointerSteering::Register() { engine::ComponentRegistry::Register<PointerSteering>("PointerSteering"); }

void PointerSteering::Awake() { m_body = GetComponent<engine::CharacterController>(); }

void PointerSteering::FixedUpdate() {
  if (!m_body) return;
  const float dt = engine::Time::DeltaTime();
  glm::vec3 motion(0.0f);
  glm::vec3 target;
  const glm::vec3 position = GetTransform().Position();
  if (engine::Input::GetMouseButton(0) && PointerOnGround(position.y, target)) {
    glm::vec3 toTarget = target - position;
    toTarget.y = 0.0f;
    const float distance = glm::length(toTarget);
    if (distance > m_stopDistance) {
      motion = toTarget / distance * std::min(m_speed * dt, distance);
      GetTransform().LookAt(position + toTarget);
    }
  }
  m_fallSpeed = m_body->IsGrounded() ? 0.0f : m_fallSpeed + m_gravity * dt;
  motion.y -= (m_fallSpeed + 0.5f) * dt;  // a little push keeps it on the ground
  m_body->Move(motion);
}
