#include "legacy/RoleDefault.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"

namespace {

// The animator's states, each also the trigger that leads to it.
constexpr const char* kIdle = "Idle";
constexpr const char* kUp = "Up";
constexpr const char* kRun = "Run";
constexpr const char* kRest = "Rest";
constexpr const char* kDown = "Down";

}  // namespace

void RoleDefault::Describe(engine::FieldVisitor& v) {
  BaseRole::Describe(v);
  v("m_controller", m_controller);
  v("m_animator", m_animator);
  v("m_model", m_model);
  v("m_maxSpeed", m_maxSpeed);
  v("m_gravity", m_gravity);
  v("m_groundLayerMask", m_groundLayerMask);
  v("m_overtakeLayerMask", m_overtakeLayerMask);
  v("m_mapWidth", m_mapWidth);
}

bool RoleDefault::IsGrounded() const { return m_controller && m_controller->IsGrounded(); }

// Leaves m_state as it is: the role is idle from construction until OnStartGame.
void RoleDefault::OnInit() {
  isDown = !m_isProtagonist;
  toX = GetTransform().Position().x;
  Trigger(kIdle);
}

void RoleDefault::OnStateUpdate(State state) {
  const float deltaTime = engine::Time::DeltaTime();
  if (state == State::Run) RunStep(deltaTime);
  else if (state == State::Idle) IdleStep(deltaTime);
}

void RoleDefault::OnTouchDown(const glm::vec3&) {
  isDown = false;
  m_startPosition = GetTransform().Position();
}

void RoleDefault::OnTouch(const glm::vec3&) { isDown = true; }

void RoleDefault::OnTouchMove(const glm::vec3& startPoint, const glm::vec3& currentPoint) {
  const int screenWidth = engine::Input::ScreenWidth();
  if (screenWidth <= 0) return;
  toX = m_startPosition.x + (m_mapWidth / static_cast<float>(screenWidth)) * (currentPoint.x - startPoint.x);
}

void RoleDefault::OnTouchUp(const glm::vec3&) { isDown = false; }

// Only down: an idle role falls until it lands and never slides on what the last run left in
// the sideways and forward parts. Landing spends the fall speed, so a role that stands still
// for long does not press into the ground ever harder.
void RoleDefault::IdleStep(float deltaTime) {
  moveDirection.y -= m_gravity * deltaTime;
  if (!m_controller) return;
  m_controller->Move(glm::vec3(0.0f, moveDirection.y * deltaTime, 0.0f));
  if (m_controller->IsGrounded()) moveDirection.y = 0.0f;
}

void RoleDefault::RunStep(float deltaTime) {
  const bool grounded = IsGrounded();
  if (grounded) {
    if (isDown) {
      m_currentSpeed = std::min(m_currentSpeed + kAcceleration * deltaTime, m_maxSpeed);
      if (StateIs(kIdle)) Trigger(kUp);
      else if (StateIs(kRest)) Trigger(kRun);
    } else {
      m_currentSpeed = std::max(m_currentSpeed - kAcceleration * deltaTime, 0.0f);
    }
    moveDirection = glm::vec3(0.0f, 0.0f, m_maxSpeed > 0.0f ? m_currentSpeed / m_maxSpeed : 0.0f);
  }
  if (!grounded || !isDown) CoastAnimation();

  // The downward part shares the normalised direction with steering and speed, so it is never
  // zero and the normalisation is always defined.
  moveDirection.y = -1.0f;
  moveDirection.x = toX - GetTransform().Position().x;
  const glm::vec3 n = glm::normalize(moveDirection);
  if (m_controller)
    m_controller->Move(glm::vec3(n.x * m_currentSpeed, n.y * m_gravity, n.z * m_currentSpeed) * deltaTime);
}

void RoleDefault::CoastAnimation() {
  if (!m_controller) return;
  const float forward = m_controller->GetVelocity().z;
  if (StateIs(kUp) && forward == 0.0f) Trigger(kDown);
  if (StateIs(kRun)) {
    if (forward > 0.0f) Trigger(kRest);
    else if (forward == 0.0f) Trigger(kDown);
  } else if (StateIs(kRest) && forward == 0.0f) {
    Trigger(kDown);
  }
}

bool RoleDefault::StateIs(const char* name) const { return m_animator && m_animator->GetCurrentStateName() == name; }

void RoleDefault::Trigger(const char* name) {
  if (m_animator) m_animator->SetTrigger(name);
}
