/*
 * Moves the player's bike, applies speed effects to it and settles its contacts with computer
 * riders. State changes pass through StateEnter, which sets the flags FixedUpdate reads:
 * m_IsRuning lets Run drive the bike, m_IsFinished lets RollOut brake it. The per-frame
 * StateUpdate handles the idle settling, the contact checks and the fall. Touch input writes just
 * the steering target m_TargetPositionX, which Run then chases. Trigger callbacks fill
 * m_TriggeredCharacters; OnRunUpdate reads that table and starts pushes through RangeSpeed, which
 * Run picks up on its next step.
 */
#include "riders/PlayerDefault.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"
#include "race/GameController.h"
#include "race/LayerName.h"
#include "riders/BikeMount.h"
#include "riders/NpcDefault.h"
#include "riders/RiderMotion.h"
#include "riders/RiderEvents.h"

namespace {

// Riders in contact that a rider keeps room for when it is set up (a field of 50 fits).
constexpr std::size_t kReservedRiders = 64;

}  // namespace

// Hands the designer fields to the visitor under their names. Runtime state such as speeds,
// contacts and the steering target is not passed.
void PlayerDefault::Describe(engine::FieldVisitor& v) {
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
  v("LeftDetectedAngle", LeftDetectedAngle);
  v("RightDetectedAngle", RightDetectedAngle);
  v("AttackRadius", AttackRadius);
  v("CrashRadius", CrashRadius);
  v("OutOfControlTime", OutOfControlTime);
  v("m_Gravity", m_Gravity);
}

void PlayerDefault::Awake() { m_TriggeredCharacters.Reserve(kReservedRiders); }

// ---------------------------------------------------------------------------------------------
// Lifecycle and states

void PlayerDefault::OnInit() {
  ms_MainPlayer = this;
  BasePlayerCharacter::OnInit();
  OnReset();
}

// Prepares the rider for a new start. The curve storage is reserved here because RangeSpeed copies
// whole records into m_AdditiveSpeedData and the two push records are refilled during the race.
void PlayerDefault::OnReset() {
  m_TriggeredCharacters.Reserve(kReservedRiders);
  m_AdditiveSpeedData.ReserveCurve();
  m_frontSpeed.ReserveCurve();
  m_attackSpeed.ReserveCurve();
  // Cleared before the mount is looked up, so a rider without a mount or model ends with no bodies
  // instead of those of an earlier model.
  m_ragdollBodies.clear();
  if (BaseMount* mount = m_mount.Get()) {
    mount->ToDefault();
    if (engine::GameObject* model = mount->GetModel()) {
      const auto bodies = model->GetComponentsInChildren<engine::Rigidbody>();
      m_ragdollBodies.assign(bodies.begin(), bodies.end());
    }
  }
  // Run builds pedal speed and steers only while this flag is set, so the rider pedals without a
  // finger on the screen.
  m_IsTouchDown = true;
  if (BaseMount* mount = m_mount.Get()) mount->SetTrigger(BaseMount::AnimState::Idle);
  m_IsFinished = false;
  m_FinishedDeceleration = 0.0f;
  HidePlaceLabel();
}

void PlayerDefault::HidePlaceLabel() {
  // The player's own bike shows no place; the computer riders' bikes do.
  auto* bike = dynamic_cast<BikeMount*>(m_mount.Get());
  // The cast also gives null when there is no mount at all, so both cases end here.
  if (!bike) return;
  if (engine::TextLabel3D* label = bike->GetRankingLabel()) label->GetGameObject().SetActive(false);
}

// With the target at the rider's own x, the first running step finds no distance to steer and the
// bike starts off straight.
void PlayerDefault::OnStartGame() {
  BasePlayerCharacter::OnStartGame();
  const glm::vec3 position = GetTransform().Position();
  m_TargetPositionX = position.x;
  // A finger put down during the countdown never reached the rider: its drag starts from here.
  m_StartPosition = position;
}

// Only a racing rider reacts. One that has already fallen or finished stays in its state, so the
// roll-out is not started over it.
void PlayerDefault::OnFail(FailType) {
  if (m_state == PlayerState::Run) ToState(PlayerState::Fail);
}

// The running flag drops on entry to every state and returns only for Run, so leaving the race in
// whatever way stops the running motion.
void PlayerDefault::StateEnter(PlayerState state) {
  m_IsRuning = false;
  switch (state) {
    case PlayerState::Idle: break;
    case PlayerState::Run: m_IsRuning = true; break;
    case PlayerState::Rollover: OnRolloverEnter(); break;
    case PlayerState::Win:
    case PlayerState::Fail: StartRollOut(); break;
  }
}

void PlayerDefault::StateUpdate(PlayerState state) {
  switch (state) {
    case PlayerState::Idle: {
      // Settles onto the ground before the start.
      const float frameTime = engine::Time::DeltaTime();
      m_MoveDirection.y -= m_Gravity * frameTime;
      if (BaseMount* mount = m_mount.Get()) mount->Move(m_MoveDirection * frameTime);
      break;
    }
    case PlayerState::Run: OnRunUpdate(); break;
    case PlayerState::Rollover: OnRolloverUpdate(); break;
    case PlayerState::Win:
    case PlayerState::Fail: break;
  }
}

void PlayerDefault::StartRollOut() {
  // A rider that finishes braked to a stop rolls nowhere (and takes no root of a negative).
  const float v = std::max(GetCurrentSpeed(), 0.0f);
  // The speed falls evenly to zero in t seconds. From speed 6 with distance 5, t is sqrt(5 / 3),
  // about 1.29 s, and the deceleration about -4.65. At speed 0 the division gives infinity and the
  // deceleration comes out as zero.
  const float t = std::sqrt(m_FinishedFixedDistance / (v * 0.5f));
  m_FinishedDeceleration = -v / t;
  m_IsFinished = true;
}

// ---------------------------------------------------------------------------------------------
// Physics step

bool PlayerDefault::IsGrounded() {
  const std::int64_t tick = engine::Time::TickCount();
  // The first call in a tick samples the mount and later ones reuse the answer, so both checks in
  // Run agree. The starting value of -1 differs from a normal tick count, which forces the first
  // sample.
  if (m_LastFrameCount != tick) {
    const BaseMount* mount = m_mount.Get();
    m_IsGrounded = mount && mount->IsGrounded();
    m_LastFrameCount = tick;
  }
  return m_IsGrounded;
}

void PlayerDefault::FixedUpdate() {
  const float dt = engine::Time::DeltaTime();
  if (m_IsFinished) RollOut(dt);
  if (m_IsRuning) Run(dt);
}

void PlayerDefault::RollOut(float dt) {
  BaseMount* mount = m_mount.Get();
  const float before = GetCurrentSpeed();
  // Braking is booked on the effect speed and the pedal speed stays as it was; the sum of the two
  // is what falls.
  m_AdditiveSpeed += m_FinishedDeceleration * dt;
  const float after = GetCurrentSpeed();
  // The step moves at the mean of its starting and ending speed, which is exact for an even
  // deceleration: from 6.0 to 5.9 it rides at 5.95.
  const float speed = RiderMotion::ClampForward((before + after) * 0.5f, m_maxSpeed + m_AdditiveSpeed);
  if (mount) mount->Move(glm::vec3(0.0f, 0.0f, speed * dt));
  m_velocity = glm::vec3(0.0f, 0.0f, speed);
  if (after < 1.0f && mount) mount->SetTrigger(BaseMount::AnimState::Idle);
}

// One running step: read the effect, build pedal speed, compose the move direction, check the
// track edge, then move the mount. Without a mount nothing advances, not even the effect's clock.
void PlayerDefault::Run(float dt) {
  BaseMount* mount = m_mount.Get();
  if (!mount) return;
  m_MoveDirection = glm::vec3(0.0f);
  const bool grounded = IsGrounded();

  // The running effect's forward part; an effect without a curve adds nothing.
  m_AdditiveSpeed = m_AdditiveSpeedData.CurrentSpeed();

  if (grounded && m_IsTouchDown) {
    // At a step of 0.02 s with the defaults this adds 0.12, so full speed takes 50 steps. In the
    // air the pedal speed is simply held.
    m_CurrentForwardSpeed = std::min(m_CurrentForwardSpeed + dt / m_TimeToMaxSpeed * m_maxSpeed, m_maxSpeed);
    if (mount->IsPlayingByName(BaseMount::AnimState::Idle)) mount->SetTrigger(BaseMount::AnimState::Up);
    else if (mount->IsPlayingByName(BaseMount::AnimState::Rest)) mount->SetTrigger(BaseMount::AnimState::Run);
  }
  if (!grounded) {
    const float bodyForward = mount->Velocity().z;
    if (mount->IsPlayingByName(BaseMount::AnimState::Up) && bodyForward == 0.0f)
      mount->SetTrigger(BaseMount::AnimState::Down);
    if ((mount->IsPlayingByName(BaseMount::AnimState::Run) || mount->IsPlayingByName(BaseMount::AnimState::Rest)) &&
        bodyForward == 0.0f)
      mount->SetTrigger(BaseMount::AnimState::Down);
  }

  // Advanced after the speed was read, so a fresh effect contributes its value at time zero on its
  // first step.
  m_AdditiveSpeedData.Advance(dt);

  const float total = GetCurrentSpeed();
  m_MoveDirection.z = RiderMotion::ClampForward(total, m_AdditiveSpeed + m_maxSpeed);
  m_MoveDirection.y = RiderMotion::Vertical(grounded, m_VerticalSpeed, m_JumpPower, total, m_maxSpeed, m_Gravity, dt);

  const glm::vec3 position = GetTransform().Position();
  if (m_IsTouchDown) {
    const float distance = std::fabs(position.x - m_TargetPositionX);
    // The small dead zone keeps the rider from twitching around its target.
    if (distance > 0.01f) {
      const float side = m_TargetPositionX >= position.x ? 1.0f : -1.0f;
      // Sideways speed follows the pedal share and shrinks within the last unit, so the rider
      // eases into the target. At pedal speed 3 of 6 and 0.4 units away it is 1 * 0.5 * 0.4 = 0.2;
      // at 2 units away it is capped at 0.5.
      m_MoveDirection.x = side * HorizontalSpeed * m_CurrentForwardSpeed / m_maxSpeed * std::min(distance, 1.0f);
    }
  }
  const glm::vec3 next = position + m_MoveDirection * dt;

  // A sideways push moves the player's steering target, not the rider.
  m_TargetPositionX += m_AdditiveSpeedData.SidewaysSpeed(AttackFromBehindHorizontalDuration) * dt;

  // Tested on the position about to be taken. Rollover stops later running steps, but this one
  // still finishes its move, and m_MoveDirection is left intact for OnRolloverUpdate to carry on
  // with.
  if (RiderMotion::OffTrack(next.x, RiderMotion::PathWidth())) Rollover(RolloverType::Drop);

  const glm::vec3 delta = next - position;
  if (engine::GameObject* model = mount->GetModel())
    RiderMotion::Lean(*model, GetTransform(), grounded, m_GroundLayerMask, delta.x, m_TargetPositionX, m_IsTouchDown,
                      m_MaxRollAngleDegrees, dt);
  // The pedalling animation keeps pace with the ride: a total of 3 against a top speed of 6 plays
  // at half speed, and a boost can take it above 1.
  if (IsGrounded() && mount->IsPlayingByName(BaseMount::AnimState::Run)) mount->SetAnimatorSpeed(total / m_maxSpeed);
  mount->Move(delta);
  // Only the forward part is published; steering and vertical motion are left out.
  m_velocity = glm::vec3(0.0f, 0.0f, total);
}

// ---------------------------------------------------------------------------------------------
// Speed effects and touch

void PlayerDefault::HackChangeSpeed() {
  // The pedal part has to be ridden up again: from 6 it drops to 1.2, and the defaults need 0.8 s
  // on the ground to recover. The effect part is recomputed from its record by the next running
  // step.
  m_CurrentForwardSpeed *= 0.2f;
  m_AdditiveSpeed *= 0.2f;
}

void PlayerDefault::RangeSpeed(const SpeedData& data) {
  const glm::vec3 difference = data.m_Direction;
  // A direction shorter than about 0.00001 counts as zero, since normalizing it would divide by
  // nearly nothing. The running effect is then left untouched.
  if (glm::dot(difference, difference) < 1e-10f) {
    engine::Log::Error("SpeedData's Direction is Vector3.zero! Ignore!");
    return;
  }
  // The new effect replaces the running one; they do not add up. Its clock is set back because the
  // incoming record may carry a used duration.
  m_AdditiveSpeedData = data;  // copied into the rider's own record, whose storage is reused
  m_AdditiveSpeedData.m_CurrentDuration = 0.0f;
  m_AdditiveSpeedData.m_Direction = glm::normalize(data.m_Direction);
}

void PlayerDefault::OnTouchDown(const glm::vec3&) {
  m_IsTouchDown = true;
  m_StartPosition = GetTransform().Position();
}

void PlayerDefault::OnTouch(const glm::vec3&) { m_IsTouchDown = true; }

void PlayerDefault::OnTouchMove(const glm::vec3& startPoint, const glm::vec3& currentPoint) {
  // Half the screen's width of drag moves the target by one path width.
  const float screenWidth = static_cast<float>(std::max(engine::Input::ScreenWidth(), 1));
  // Measured from the drag's start each time, not added up, so a repeated call with the same point
  // changes nothing. It also overwrites what a sideways push did to the target since the last
  // move.
  m_TargetPositionX = m_StartPosition.x + RiderMotion::PathWidth() / screenWidth * (currentPoint.x - startPoint.x) * 2.0f;
}

void PlayerDefault::OnTouchUp(const glm::vec3&) {
  m_IsTouchDown = true;
  // Lifting the finger ends steering where the rider is, even if the old target was not reached.
  m_TargetPositionX = GetTransform().Position().x;
}

// A trigger missing from this list stays as it is, so a new animation state that needs clearing
// must be added here.
void PlayerDefault::ResetAllTriggers(BaseMount& baseMount) {
  for (const char* trigger : {BaseMount::AnimState::Idle, BaseMount::AnimState::Up, BaseMount::AnimState::Run,
                              BaseMount::AnimState::Rest, BaseMount::AnimState::Down, BaseMount::AnimState::Speedup,
                              BaseMount::AnimState::Departures, BaseMount::AnimState::Landing,
                              BaseMount::AnimState::LeftAttack, BaseMount::AnimState::RightAttack,
                              BaseMount::AnimState::LeftHit, BaseMount::AnimState::RightHit})
    baseMount.ResetTrigger(trigger);
}

// ---------------------------------------------------------------------------------------------
// Contacts, attacks and falls

void PlayerDefault::OnTriggerEnterHandler(engine::Collider& other) {
  // The base handling runs first and for every layer; only the contact bookkeeping below is
  // limited to riders.
  BasePlayerCharacter::OnTriggerEnterHandler(other);
  if (other.GetGameObject().GetLayer() != static_cast<int>(LayerName::Role)) return;
  BaseCharacter* character = CharacterOfCollider(other);
  if (dynamic_cast<PlayerDefault*>(character)) return;  // the player's own colliders
  if (!character) {
    engine::Log::Warning("character == null\uFF0C Can not determine which Charactor the Collider(" +
                         other.GetGameObject().GetName() + ") belongs to.");
    return;
  }
  m_TriggeredCharacters.Begin(*character);
}

// Uses the same layer filter as the enter handler. A collider without a rider is passed over
// quietly, as it never opened a contact.
void PlayerDefault::OnTriggerExit(engine::Collider& other) {
  if (other.GetGameObject().GetLayer() != static_cast<int>(LayerName::Role)) return;
  if (const BaseCharacter* character = CharacterOfCollider(other)) m_TriggeredCharacters.End(*character);
}

// Goes through the riders in contact and settles at most one crash or attack with each per frame.
// The contact's value is negative until a hit is recorded, then holds the time of the last one.
void PlayerDefault::OnRunUpdate() {
  const float now = RiderMotion::Now();
  LeftAttackAngleFactor = 1.0f;
  RightAttackAngleFactor = 1.0f;
  float leftMax = 0.0f;
  float rightMax = 0.0f;
  const glm::vec3 position = GetTransform().Position();
  const float speed = GetCurrentSpeed();
  for (const ContactTable::Entry& entry : m_TriggeredCharacters.Snapshot()) {
    auto* npc = dynamic_cast<NpcDefault*>(entry.rider.Get());
    if (!npc) continue;
    const glm::vec3 theirs = npc->GetTransform().Position();
    // The side sector toward a rider widens with the difference of the two speeds.
    const float k = std::fabs(npc->GetCurrentSpeed() - speed) / speed * 10.0f + 1.0f;
    // A rider at a smaller x is on the left. Each side keeps its largest k: at speed 6 against
    // 4.5, k is 1.5 / 6 * 10 + 1 = 3.5, and equal speeds give 1.
    if (position.x > theirs.x) leftMax = std::max(k, leftMax);
    else rightMax = std::max(k, rightMax);
    const Direction direction = RiderMotion::ContactSector(
        position, theirs, k,
        {FrontDetectedAndAttackAngle, BackDetectedAndAttackAngle, LeftAttackAngle, RightAttackAngle, AttackRadius,
         CrashRadius});
    const float value = m_TriggeredCharacters.ValueOf(*npc);
    switch (direction) {
      case Direction::Front:
        // A recorded hit, side attacks included, makes the value non-negative, so a lasting
        // contact does not crash again every frame.
        if (value < 0.0f) {
          RiderMotion::FillCrashPush(m_frontSpeed, theirs - position);
          npc->RangeSpeed(m_frontSpeed);
          m_TriggeredCharacters.Set(*npc, now);
          RiderEvents::Crash(*this, *npc);
        }
        break;
      case Direction::Back:
        if (value < 0.0f) {
          // The mirrored case: the player is the one pushed, away from the rider behind, and the
          // event names that rider first.
          RiderMotion::FillCrashPush(m_frontSpeed, position - theirs);
          RangeSpeed(m_frontSpeed);
          m_TriggeredCharacters.Set(*npc, now);
          RiderEvents::Crash(*npc, *this);
        }
        break;
      case Direction::Left:
      case Direction::Right: {
        const bool left = direction == Direction::Left;
        const float tiny = std::numeric_limits<float>::denorm_min();
        const bool steering = left ? m_MoveDirection.x < -tiny : m_MoveDirection.x > tiny;
        // An attack needs the player to be steering toward the rider, judged by the last running
        // step. After a hit at 10.0 s, crashes included, the next attack must wait until 10.7 s
        // with the default freeze.
        if (!steering || now - value < AttackFreeze) break;
        RiderMotion::FillSidePush(m_attackSpeed, AttackDeltaSpeedDuration, AttackDeltaSpeed,
                                  glm::vec3(left ? -1.0f : 1.0f, 0.0f, 0.0f));
        npc->RangeSpeed(m_attackSpeed);
        TryPlayAnimation(left ? BaseMount::AnimState::LeftAttack : BaseMount::AnimState::RightAttack);
        npc->TryPlayAnimation(left ? BaseMount::AnimState::LeftHit : BaseMount::AnimState::RightHit);
        npc->HackChangeSpeed();
        m_TriggeredCharacters.Set(*npc, now);
        RiderEvents::Attack(*this, *npc, direction);
        break;
      }
      default: break;
    }
  }
  LeftAttackAngleFactor = std::max(leftMax, 1.0f);
  RightAttackAngleFactor = std::max(rightMax, 1.0f);
}

void PlayerDefault::Rollover(RolloverType rolloverType) {
  if (m_state != PlayerState::Run) return;
  // The state changes before anything is reported, so a fall or fail raised in response finds the
  // rider no longer in Run and is ignored. The type is stored first because OnRolloverEnter
  // chooses its path by it.
  m_state = PlayerState::Rollover;
  m_rolloverType = rolloverType;
  RiderEvents::Fall(*this, rolloverType);
  StateEnter(PlayerState::Rollover);
}

// A drop off the track reports the fail at once but turns to ragdoll only later, in
// OnRolloverUpdate; other falls do so right here.
void PlayerDefault::OnRolloverEnter() {
  if (m_rolloverType == RolloverType::Drop) {
    if (GameController* controller = GameController::TheController()) controller->OnFail(FailType::Default);
    m_isToRogdll = false;
    return;
  }
  if (BaseMount* mount = m_mount.Get()) mount->ToRogdll();
}

void PlayerDefault::OnRolloverUpdate() {
  if (m_rolloverType != RolloverType::Drop) return;
  BaseMount* mount = m_mount.Get();
  if (!mount) return;
  // The last running step's sideways and forward speed carry on: the rider flies off in an arc.
  const float frameTime = engine::Time::DeltaTime();
  m_MoveDirection.y -= frameTime * m_Gravity;
  mount->Move(m_MoveDirection * frameTime);
  // The arc lasts until the rider is 3 units below height zero. Falling from height zero with no
  // vertical speed, that takes about 0.78 s at the default gravity.
  if (GetTransform().Position().y >= -3.0f) return;
  mount->ToRogdll();
  // The bodies get a force along the flight, ten times the move direction, so a forward speed of 6
  // gives 60. References whose body is gone are skipped.
  for (const auto& reference : m_ragdollBodies)
    if (engine::Rigidbody* body = reference.Get()) body->AddForce(m_MoveDirection * m_dropGravitySpeed);
  m_isToRogdll = true;
}
