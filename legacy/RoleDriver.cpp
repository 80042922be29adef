/*
 * Brings the listed roles up in Start, counts down to their start in Update, and moves them, then
 * the camera, in LateUpdate. Touch events arrive through listeners bound in Start and are passed
 * on to the roles that are protagonists when the event comes. References in m_roles may be empty,
 * so each pass over the list checks for null first. m_started makes the start happen once, and
 * m_listening records whether there are listeners to take off again.
 */
#include "legacy/RoleDriver.h"

#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"
#include "race/GameController.h"

namespace {

template <class Call>
void ForEachRole(const std::vector<engine::Ref<BaseRole>>& roles, Call&& call) {
  for (const auto& ref : roles)
    if (BaseRole* role = ref.Get()) call(*role);
}

template <class Call>
void ForEachProtagonist(const std::vector<engine::Ref<BaseRole>>& roles, Call&& call) {
  // Asks each role at the moment of the call, so a role that becomes or stops being a protagonist
  // is picked up without subscribing again.
  ForEachRole(roles, [&](BaseRole& role) {
    if (role.IsProtagonist()) call(role);
  });
}

}  // namespace

void RoleDriver::Describe(engine::FieldVisitor& v) {
  v("m_roles", m_roles);
  v("m_inputController", m_inputController);
  v("m_camera", m_camera);
  v("m_startDelay", m_startDelay);
}

void RoleDriver::Start() {
  ForEachRole(m_roles, [](BaseRole& role) { role.OnInit(); });
  if (InputController* input = m_inputController.Get()) {
    // Each handler pairs a method with this object; OnDestroy builds the same pairs to take them
    // off, so a listener added here needs its counterpart there.
    input->m_onTouchDown.AddListener(engine::Event<glm::vec3>::Handler::Bind<&RoleDriver::OnTouchDown>(this));
    input->m_onTouch.AddListener(engine::Event<glm::vec3>::Handler::Bind<&RoleDriver::OnTouch>(this));
    input->m_onTouchMove.AddListener(engine::Event<glm::vec3, glm::vec3>::Handler::Bind<&RoleDriver::OnTouchMove>(this));
    input->m_onTouchUp.AddListener(engine::Event<glm::vec3>::Handler::Bind<&RoleDriver::OnTouchUp>(this));
    m_listening = true;
  }
  // Measured after the roles' OnInit, so a position set there counts. With the camera at z -6 and
  // the rider at z 0 the offset is -6, and a rider at z 40 later puts the camera at z 34.
  if (engine::GameObject* camera = m_camera.Get())
    if (BaseRole* followed = FirstProtagonist())
      m_cameraOffset = camera->GetTransform().Position() - followed->GetTransform().Position();
}

void RoleDriver::OnDestroy() {
  InputController* input = m_inputController.Get();
  // If Start found no input controller, nothing was added and there is nothing to remove.
  if (!m_listening || !input) return;
  input->m_onTouchDown.RemoveListener(engine::Event<glm::vec3>::Handler::Bind<&RoleDriver::OnTouchDown>(this));
  input->m_onTouch.RemoveListener(engine::Event<glm::vec3>::Handler::Bind<&RoleDriver::OnTouch>(this));
  input->m_onTouchMove.RemoveListener(
      engine::Event<glm::vec3, glm::vec3>::Handler::Bind<&RoleDriver::OnTouchMove>(this));
  input->m_onTouchUp.RemoveListener(engine::Event<glm::vec3>::Handler::Bind<&RoleDriver::OnTouchUp>(this));
}

void RoleDriver::Update() {
  // The race controller reads the touch input when the scene has one; without one, the driver does.
  if (InputController* input = m_inputController.Get(); input && !GameController::TheController())
    input->OnUpdate(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
  // Ends only the countdown; the input reading above goes on after the start. With a delay of 1.0
  // and frames of 0.4 seconds, m_elapsed runs 0.4, 0.8, 1.2 and the third frame starts the race.
  if (m_started) return;
  m_elapsed += engine::Time::DeltaTime();
  if (m_elapsed >= m_startDelay) StartRace();
}

void RoleDriver::StartRace() {
  // Set before the calls below, so Started() is already true for code that they run. The race
  // controller is started ahead of the roles.
  m_started = true;
  if (GameController* race = GameController::TheController()) race->OnStartGame();
  ForEachRole(m_roles, [](BaseRole& role) { role.OnStartGame(); });
}

// After the frame's updates, as the race's roster runs its riders: the touch input has been read.
void RoleDriver::LateUpdate() {
  const float deltaTime = engine::Time::DeltaTime();
  const float unscaledDeltaTime = engine::Time::UnscaledDeltaTime();
  // The roles move before the camera reads a position, otherwise it would trail by a frame. They
  // are updated during the start delay too.
  ForEachRole(m_roles, [&](BaseRole& role) { role.OnUpdate(deltaTime, unscaledDeltaTime); });
  engine::GameObject* camera = m_camera.Get();
  BaseRole* followed = FirstProtagonist();
  if (!camera || !followed) return;
  glm::vec3 position = camera->GetTransform().Position();
  // Only z is taken over; x and y keep the camera's current values.
  position.z = followed->GetTransform().Position().z + m_cameraOffset.z;
  camera->GetTransform().SetPosition(position);
}

BaseRole* RoleDriver::FirstProtagonist() const {
  // List order decides which protagonist the camera follows when there are several.
  for (const auto& ref : m_roles)
    if (BaseRole* role = ref.Get(); role && role->IsProtagonist()) return role;
  return nullptr;
}

void RoleDriver::OnTouchDown(glm::vec3 point) {
  ForEachProtagonist(m_roles, [&](BaseRole& role) { role.OnTouchDown(point); });
}
void RoleDriver::OnTouch(glm::vec3 point) {
  ForEachProtagonist(m_roles, [&](BaseRole& role) { role.OnTouch(point); });
}
void RoleDriver::OnTouchMove(glm::vec3 startPoint, glm::vec3 currentPoint) {
  ForEachProtagonist(m_roles, [&](BaseRole& role) { role.OnTouchMove(startPoint, currentPoint); });
}
void RoleDriver::OnTouchUp(glm::vec3 point) {
  ForEachProtagonist(m_roles, [&](BaseRole& role) { role.OnTouchUp(point); });
}
