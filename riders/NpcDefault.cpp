/*
 * Drives a computer rider on two clocks: fixed steps move the bike through Run, and the per-frame
 * update handles contacts while racing and moves the bike when idle or falling. Trigger reports
 * fill m_TriggeredCharacters, which OnRunUpdate walks to decide on crashes and side attacks.
 * Pushes travel between riders as SpeedData through RangeSpeed, and the next Run turns the stored
 * effect into forward and sideways speed. m_IsRuning, set on entering a state, opens the
 * fixed-step path, so a change of state has to pass through StateEnter.
 */
#include "riders/NpcDefault.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"
#include "race/LayerName.h"
#include "riders/PlayerDefault.h"
#include "riders/RiderMotion.h"
#include "riders/RiderEvents.h"

namespace {

// Riders in contact that a rider keeps room for when it is set up (a field of 50 fits).
constexpr std::size_t kReservedRiders = 64;

// The total forward speed of a computer rider or the player; false for any other class.
bool CurrentSpeedOf(const BaseCharacter& rider, float& speed) {
  // BaseCharacter has no such getter, so the concrete class is asked for; on false `speed` is left
  // untouched and the contact pass skips the rider.
  if (const auto* npc = dynamic_cast<const NpcDefault*>(&rider)) {
    speed = npc->GetCurrentSpeed();
    return true;
  }
  if (const auto* player = dynamic_cast<const PlayerDefault*>(&rider)) {
    speed = player->GetCurrentSpeed();
    return true;
  }
  return false;
}

}  // namespace

void NpcDefault::Describe(engine::FieldVisitor& v) {
  BaseCharacter::Describe(v);
  v("HorizontalSpeed", HorizontalSpeed);
  v("m_TimeToMaxSpeed", m_TimeToMaxSpeed);
  v("m_maxSpeed", m_maxSpeed);
  v("m_MaxRollAngleDegrees", m_MaxRollAngleDegrees);
  v("AttackFreeze", AttackFreeze);
  v("AttackDeltaSpeed", AttackDeltaSpeed);
  v("AttackDeltaSpeedDuration", AttackDeltaSpeedDuration);
  v("AttackFromBehindHorizontalDuration", AttackFromBehindHorizontalDuration);
  v("FrontDetectedAndAttackAngle", FrontDetectedAndAttackAngle);
  v("BackDetectedAndAttackAngle", BackDetectedAndAttackAngle);
  v("LeftAttackAngle", LeftAttackAngle);
  v("RightAttackAngle", RightAttackAngle);
  v("LeftAttackAngleFactor", LeftAttackAngleFactor);
  v("RightAttackAngleFactor", RightAttackAngleFactor);
  v("LeftDetectedAngle", LeftDetectedAngle);
  v("RightDetectedAngle", RightDetectedAngle);
  v("AttackRadius", AttackRadius);
  v("CrashRadius", CrashRadius);
  v("m_Gravity", m_Gravity);
}

void NpcDefault::Awake() { m_TriggeredCharacters.Reserve(kReservedRiders); }

void NpcDefault::OnInit() {
  m_TriggeredCharacters.Reserve(kReservedRiders);
  m_AdditiveSpeedData.ReserveCurve();
  m_frontSpeed.ReserveCurve();
  m_attackSpeed.ReserveCurve();
  // Brings the bike back from a ragdoll; the Idle trigger below comes after it because the
  // animator may have been switched off until here.
  if (BaseMount* mount = m_mount.Get()) mount->ToDefault();
  m_IsTouchDown = true;
  ToState(NpcState::Idle);
  if (BaseMount* mount = m_mount.Get()) mount->SetTrigger(BaseMount::AnimState::Idle);
}

void NpcDefault::OnStartGame() { ToState(NpcState::Run); }

void NpcDefault::StateEnter(NpcState state) {
  m_IsRuning = false;
  switch (state) {
    case NpcState::Run: m_IsRuning = true; break;
    case NpcState::Rollover:
      // A computer rider that drops off the edge loses nothing: no race result.
      if (m_rolloverType != RolloverType::Drop)
        if (BaseMount* mount = m_mount.Get()) mount->ToRogdll();
      break;
    case NpcState::Idle:
    case NpcState::Win: break;
  }
}

void NpcDefault::StateUpdate(NpcState state) {
  switch (state) {
    case NpcState::Idle: {
      const float frameTime = engine::Time::DeltaTime();
      if (!IsGrounded()) m_MoveDirection.y -= m_Gravity * frameTime;
      if (BaseMount* mount = m_mount.Get()) mount->Move(m_MoveDirection * frameTime);
      break;
    }
    case NpcState::Run: OnRunUpdate(); break;
    case NpcState::Rollover: OnRolloverUpdate(); break;
    case NpcState::Win: break;
  }
}

bool NpcDefault::IsGrounded() {
  m_IsGrounded = engine::Physics::Raycast(GetTransform().Position(), glm::vec3(0.0f, -1.0f, 0.0f), 0.1f,
                                          engine::Physics::kDefaultRaycastLayers, m_groundHit);
  // A miss clears the hit, so Run cannot lean the bike on ground found by an earlier step.
  if (!m_IsGrounded) m_groundHit = engine::RaycastHit{};
  return m_IsGrounded;
}

void NpcDefault::FixedUpdate() {
  if (m_IsRuning) Run(engine::Time::DeltaTime());
}

void NpcDefault::Run(float dt) {
  BaseMount* mount = m_mount.Get();
  if (!mount) return;
  const float fixed = GetFixedSpeed();
  m_MoveDirection = glm::vec3(0.0f);
  const bool grounded = IsGrounded();

  // Only the forward part of the effect's direction speeds a computer rider up.
  m_AdditiveSpeed = m_AdditiveSpeedData.CurrentSpeed() * m_AdditiveSpeedData.m_Direction.z;

  if (grounded) {
    // Accelerates only on the ground, in even parts: with 2 s to a top speed of 40 and steps of
    // 0.02 s, each step adds 0.4 up to 40. In the air the speed is kept.
    m_CurrentForwardSpeed = std::min(m_CurrentForwardSpeed + dt / m_TimeToMaxSpeed * m_maxSpeed, m_maxSpeed);
    if (mount->IsPlayingByName(BaseMount::AnimState::Idle)) mount->SetTrigger(BaseMount::AnimState::Up);
    else if (mount->IsPlayingByName(BaseMount::AnimState::Rest)) mount->SetTrigger(BaseMount::AnimState::Run);
  } else {
    // Judged by the velocity the body reports, not the nominal speed: a bike stopped dead in the
    // air goes Down, one still moving forward goes from Run to Rest.
    const float bodyForward = mount->Velocity().z;
    if (mount->IsPlayingByName(BaseMount::AnimState::Up) && bodyForward == 0.0f)
      mount->SetTrigger(BaseMount::AnimState::Down);
    if (mount->IsPlayingByName(BaseMount::AnimState::Run)) {
      if (bodyForward > 0.0f) mount->SetTrigger(BaseMount::AnimState::Rest);
      else if (bodyForward == 0.0f) mount->SetTrigger(BaseMount::AnimState::Down);
    } else if (mount->IsPlayingByName(BaseMount::AnimState::Rest) && bodyForward == 0.0f) {
      mount->SetTrigger(BaseMount::AnimState::Down);
    }
  }

  const float total = GetCurrentSpeed();
  // The pacing speed is added to the limit as well, so it comes on top of the top speed instead of
  // being cut off by it.
  m_MoveDirection.z = RiderMotion::ClampForward(fixed + total, fixed + m_AdditiveSpeed + m_maxSpeed);
  m_MoveDirection.y = RiderMotion::Vertical(grounded, m_VerticalSpeed, m_JumpPower, total, m_maxSpeed, m_Gravity, dt);
  // No steering: only a push moves a computer rider sideways, the rider itself.
  m_MoveDirection.x = m_AdditiveSpeedData.SidewaysSpeed(AttackFromBehindHorizontalDuration);

  const glm::vec3 step = m_MoveDirection * dt;
  // Tests where this step will take the rider. A drop does not end the step: the lines below still
  // move the bike, and OnRolloverUpdate continues with its m_MoveDirection.
  if (RiderMotion::OffTrack(GetTransform().Position().x + step.x, RiderMotion::PathWidth()))
    Rollover(RolloverType::Drop);

  // Advanced after the speeds are read, so a new effect acts once at its time 0 before moving on.
  m_AdditiveSpeedData.Advance(dt);

  // The ground probe above saw every layer but the one rays ignore; unless a fall has just begun,
  // nothing has moved since it was cast.
  const bool probeStands = m_state == NpcState::Run &&
                           (m_GroundLayerMask & ~engine::Physics::kDefaultRaycastLayers) == 0;
  if (engine::GameObject* model = mount->GetModel())
    RiderMotion::Lean(*model, GetTransform(), grounded, m_GroundLayerMask, step.x, m_TargetPositionX, m_IsTouchDown,
                      m_MaxRollAngleDegrees, dt, probeStands ? &m_groundHit : nullptr);
  // Nothing has moved since the ground was probed above: its answer still holds.
  mount->SetAnimatorSpeed(m_IsTouchDown && grounded ? total / m_maxSpeed : 1.0f);
  mount->Move(step);
  // Takes `total` without `fixed`, so the pacing speed added above does not show in Velocity().
  m_velocity = glm::vec3(0.0f, 0.0f, total);
}

// Leaves a fifth, so 40 becomes 8 and has to be regained on the ground. The additive part is cut
// only until the next Run, which computes it anew from the effect.
void NpcDefault::HackChangeSpeed() {
  m_CurrentForwardSpeed *= 0.2f;
  m_AdditiveSpeed *= 0.2f;
}

void NpcDefault::RangeSpeed(const SpeedData& data) {
  m_AdditiveSpeedData = data;  // copied into the rider's own record, whose storage is reused
  m_AdditiveSpeedData.m_CurrentDuration = 0.0f;
  // Made a unit vector so that its length adds no speed: (3, 0, 4) becomes (0.6, 0, 0.8), and Run
  // then takes 0.8 of the effect's speed forward. A zero direction stays zero, which avoids a
  // division by zero.
  const float length = glm::length(data.m_Direction);
  m_AdditiveSpeedData.m_Direction = length > 0.0f ? data.m_Direction / length : glm::vec3(0.0f);
}

void NpcDefault::OnTriggerEnterHandler(engine::Collider& other) {
  BaseNpcCharacter::OnTriggerEnterHandler(other);
  if (other.GetGameObject().GetLayer() != static_cast<int>(LayerName::Role)) return;
  BaseCharacter* character = CharacterOfCollider(other);
  if (character == this) return;
  if (!character) {
    engine::Log::Warning("character == null\uFF0C Can not determine which Charactor the Collider(" +
                         other.GetGameObject().GetName() + ") belongs to.");
    return;
  }
  m_TriggeredCharacters.Begin(*character);
}

void NpcDefault::OnTriggerExit(engine::Collider& other) {
  if (other.GetGameObject().GetLayer() != static_cast<int>(LayerName::Role)) return;
  if (const BaseCharacter* character = CharacterOfCollider(other)) m_TriggeredCharacters.End(*character);
}

void NpcDefault::OnRunUpdate() {
  const float now = RiderMotion::Now();
  const glm::vec3 position = GetTransform().Position();
  const float speed = GetCurrentSpeed();
  // Walks the copy, since pushes and events may start or end contacts meanwhile; the hit time is
  // read from the live table below.
  for (const ContactTable::Entry& entry : m_TriggeredCharacters.Snapshot()) {
    BaseCharacter* other = entry.rider.Get();
    float theirSpeed = 0.0f;
    if (!other || !CurrentSpeedOf(*other, theirSpeed)) continue;
    const glm::vec3 theirs = other->GetTransform().Position();
    // Grows with the speed difference relative to this rider's own speed: 20 against 25 gives 5 /
    // 20 * 10 + 1 = 3.5, equal speeds give 1.
    const float k = std::fabs(theirSpeed - speed) / speed * 10.0f + 1.0f;
    const Direction direction = RiderMotion::ContactSector(
        position, theirs, k,
        {FrontDetectedAndAttackAngle, BackDetectedAndAttackAngle, LeftAttackAngle, RightAttackAngle, AttackRadius,
         CrashRadius});
    const float value = m_TriggeredCharacters.ValueOf(*other);
    switch (direction) {
      case Direction::Front:
        // No first-contact condition: the rider ahead is shoved on every frame of the contact.
        RiderMotion::FillCrashPush(m_frontSpeed, theirs - position);
        other->RangeSpeed(m_frontSpeed);
        m_TriggeredCharacters.Set(*other, now);
        // `value` was read before Set, so the event is raised only for the first hit of a contact
        // although the push repeats.
        if (value < 0.0f) RiderEvents::Crash(*this, *other);
        break;
      case Direction::Back:
        if (value < 0.0f) {
          // The mirror case: this rider is the one shoved, away from the rider behind.
          RiderMotion::FillCrashPush(m_frontSpeed, position - theirs);
          RangeSpeed(m_frontSpeed);
          m_TriggeredCharacters.Set(*other, now);
          RiderEvents::Crash(*other, *this);
        }
        break;
      case Direction::Left:
      case Direction::Right: {
        const bool left = direction == Direction::Left;
        const float tiny = std::numeric_limits<float>::denorm_min();
        const bool moving = left ? m_MoveDirection.x < -tiny : m_MoveDirection.x > tiny;
        // Crashes stamp the same time, so they delay an attack too. With AttackFreeze 2 at time
        // 10, a hit at 9 blocks it (1 < 2), while no hit yet gives 10 - (-1) = 11 and lets it
        // through.
        if (!moving || now - value < AttackFreeze) break;
        RiderMotion::FillSidePush(m_attackSpeed, AttackDeltaSpeedDuration, AttackDeltaSpeed,
                                  glm::vec3(left ? -1.0f : 1.0f, 0.0f, 0.0f));
        other->RangeSpeed(m_attackSpeed);
        if (BaseMount* mount = m_mount.Get()) {
          mount->Play(left ? BaseMount::AnimState::LeftAttack : BaseMount::AnimState::RightAttack);
          mount->SetAnimatorSpeed(1.0f);
        }
        other->HackChangeSpeed();
        other->TryPlayAnimation(left ? BaseMount::AnimState::LeftHit : BaseMount::AnimState::RightHit);
        m_TriggeredCharacters.Set(*other, now);
        RiderEvents::Attack(*this, *other, direction);
        break;
      }
      default: break;
    }
  }
}

void NpcDefault::Rollover(RolloverType rolloverType) {
  if (m_state != NpcState::Run) return;
  // Set before the event, so a listener that calls Rollover again is turned away by the check
  // above; the type is stored early as well because StateEnter reads it.
  m_state = NpcState::Rollover;
  m_rolloverType = rolloverType;
  RiderEvents::Fall(*this, rolloverType);
  StateEnter(NpcState::Rollover);
}

void NpcDefault::OnRolloverUpdate() {
  // Only a dropped rider moves, and only down to y = -3, where it simply stops.
  if (m_rolloverType != RolloverType::Drop || GetTransform().Position().y < -3.0f) return;
  BaseMount* mount = m_mount.Get();
  if (!mount) return;
  const float frameTime = engine::Time::DeltaTime();
  // The fall keeps the forward and sideways speed of the last racing step, while gravity lowers y
  // a little more each frame.
  m_MoveDirection.y -= frameTime * m_Gravity;
  mount->Move(m_MoveDirection * frameTime);
}
