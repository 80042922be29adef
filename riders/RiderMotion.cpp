/*
 * Works out the parts of a physics step that need no rider object: speed limits, vertical
 * velocity, the bike's tilt, the track's edges, push records and contact sectors. Apart from one
 * constant curve nothing is kept between calls. What must carry over, the vertical speed and the
 * pending jump, comes in by reference and is written back.
 */
#include "riders/RiderMotion.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "race/GameController.h"
#include "race/LevelSettings.h"
#include "race/MapController.h"
#include "riders/DirectionUnit.h"
#include "riders/SpeedData.h"

namespace {

constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};

// The shortest rotation that carries world up onto `up` (unit length).
glm::quat RotationFromUp(const glm::vec3& up) {
  const float cosine = glm::dot(kWorldUp, up);
  // Near parallel or opposite vectors have a cross product close to zero, which gives no usable
  // axis. The first case needs no turn; the second is a half turn, for which the x axis serves.
  if (cosine > 1.0f - 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (cosine < -1.0f + 1e-6f) return glm::angleAxis(glm::pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
  const glm::vec3 axis = glm::normalize(glm::cross(kWorldUp, up));
  return glm::angleAxis(std::acos(std::clamp(cosine, -1.0f, 1.0f)), axis);
}

// Constant 1 over the effect's whole length; built once and copied into the push records, whose
// curves keep their storage from push to push.
const engine::AnimationCurve& ConstantOne() {
  static const engine::AnimationCurve curve = engine::AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
  return curve;
}

}  // namespace

// The outer max wins when the bounds cross: speed 5 with upper -2 gives -2, then 0.
float RiderMotion::ClampForward(float speed, float upper) { return std::max(0.0f, std::min(speed, upper)); }

float RiderMotion::Vertical(bool grounded, float& verticalSpeed, float& jumpPower, float totalSpeed, float maxSpeed,
                            float gravity, float dt) {
  float velocity = 0.0f;
  if (grounded || jumpPower > 0.0f) {
    if (jumpPower > 0.0f) {
      // Jump height follows the pace: with nothing carried, power 8 at speed 10 of 20 gives 4.
      // maxSpeed must not be 0.
      verticalSpeed = 2.0f * verticalSpeed + jumpPower * totalSpeed / maxSpeed;
      jumpPower = 0.0f;
    } else {
      verticalSpeed = 0.0f;
    }
    velocity = verticalSpeed;
  } else {
    // The step before already took gravity off, so the speed back then was verticalSpeed + gravity
    // * dt, and this is the mean of the two. Carried 4, gravity 10 and dt 0.1 give 4.5.
    velocity = (2.0f * verticalSpeed + gravity * dt) * 0.5f;
  }
  // Also done on the ground, so a rider leaving an edge carries -gravity * dt and first moves at
  // half of that, as in a fall from rest.
  verticalSpeed -= gravity * dt;
  return velocity;
}

void RiderMotion::Lean(engine::GameObject& model, const engine::Transform& rider, bool grounded, int groundLayerMask,
                       float dx, float targetX, bool ride, float maxRollDegrees, float dt,
                       const engine::RaycastHit* probe) {
  engine::Transform& pose = model.GetTransform();
  const glm::vec3 currentUp = pose.Up();
  glm::vec2 normal(currentUp.y, currentUp.z);
  if (grounded) {
    const glm::vec3 down = -rider.Up();
    // The same ray but shorter: whatever it met first on a ground layer is what the longer one
    // meets first on the ground layers.
    const bool probed = probe && probe->collider && down == glm::vec3(0.0f, -1.0f, 0.0f) &&
                        ((1 << probe->collider->GetGameObject().GetLayer()) & groundLayerMask) != 0;
    engine::RaycastHit hit;
    if (probed) normal = glm::vec2(probe->normal.y, probe->normal.z);
    else if (engine::Physics::Raycast(rider.Position(), down, 2.0f, groundLayerMask, hit))
      normal = glm::vec2(hit.normal.y, hit.normal.z);
  }
  // A step of 0.02 s covers a fifth of the way; from 0.1 s on the target is reached at once.
  const float blend = std::clamp(dt * 10.0f, 0.0f, 1.0f);
  glm::vec3 up = currentUp + (glm::vec3(dx, normal.x, normal.y) - currentUp) * blend;
  if (ride && std::fabs(dx) > 0.01f) {
    // Half a unit off the target gives 5 degrees. This lean replaces the eased up vector outright,
    // ground tilt included.
    const float roll = std::clamp((pose.Position().x - targetX) * 10.0f, -maxRollDegrees, maxRollDegrees);
    up = glm::angleAxis(glm::radians(roll), pose.Forward()) * kWorldUp;
  }
  const float length = glm::length(up);
  // Written as a negation so that a NaN length leaves here too.
  if (!(length > 1e-6f)) return;  // no direction to turn to: keep the pose
  pose.SetRotation(RotationFromUp(up / length));
}

float RiderMotion::PathWidth() {
  const GameController* controller = GameController::TheController();
  const MapController* map = controller ? controller->GetMapController() : nullptr;
  if (!map) return 0.0f;
  const auto level = map->CurrentLevelResources.Get();
  return level ? level->PathWidth : 0.0f;
}

// A width of 0 switches the test off. At width 6, x = 3 is still on the track.
bool RiderMotion::OffTrack(float x, float width) { return width > 0.0f && (x < -width * 0.5f || x > width * 0.5f); }

void RiderMotion::FillCrashPush(SpeedData& push, const glm::vec3& direction) {
  push.m_time = 1.0f;
  push.m_speed = 5.0f;
  push.m_isStop = false;
  push.m_curve = ConstantOne();
  push.m_CurrentDuration = 0.0f;
  const float length = glm::length(direction);
  // Riders at the same spot give no direction: the push then still adds forward speed, but nothing
  // sideways.
  push.m_Direction = length > 1e-6f ? direction / length : glm::vec3(0.0f);
}

void RiderMotion::FillSidePush(SpeedData& push, float time, float speed, const glm::vec3& direction) {
  push.m_time = time;
  push.m_speed = speed;
  push.m_isStop = false;
  push.m_curve = ConstantOne();
  push.m_CurrentDuration = 0.0f;
  // Not normalised, unlike the crash push: with z = 0 the sideways speed scales with x, so the
  // vector's length matters.
  push.m_Direction = direction;
}

float RiderMotion::Now() { return static_cast<float>(engine::Time::GameTime()); }

Direction RiderMotion::ContactSector(const glm::vec3& position, const glm::vec3& theirs, float k,
                                     const ContactReach& reach) {
  constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
  const auto clampAngle = [](float angle) { return std::clamp(angle, 0.01f, 179.9f); };
  // A rider at a smaller x is on the left; equal x counts as right. With left 60 and k 1.5, the
  // left sector becomes 90 degrees and the right one closes to the clamp's 0.01.
  const float leftK = position.x > theirs.x ? k : 0.0f;
  const float rightK = position.x > theirs.x ? 0.0f : k;
  const Direction direction = DirectionUnit::GetDirection(
      position, theirs, kForward, static_cast<float>(reach.front), static_cast<float>(reach.back),
      clampAngle(leftK * static_cast<float>(reach.left)), clampAngle(rightK * static_cast<float>(reach.right)), 1.0f);
  const float distance = glm::distance(position, theirs);
  const bool side = direction == Direction::Left || direction == Direction::Right;
  const bool ends = direction == Direction::Front || direction == Direction::Back;
  // The sector is chosen first and its reach tested after, so a rider too far for one sector is
  // not tried in another.
  if ((side && distance > reach.attackRadius) || (ends && distance > reach.crashRadius)) return Direction::None;
  return direction;
}
