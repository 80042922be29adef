#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

constexpr int kSlideIterations = 4;
constexpr float kMinMove = 1e-5f;
// A sweep that stops closer than this started in contact; the body may be inside something.
constexpr float kStuckDistance = 1e-4f;
// A move records at most one hit per sweep (up, four slides, down, four slides down a slope) and
// a handler's nested move follows: room for both from the first move on, so none allocates later.
constexpr std::size_t kReservedHits = 24;

}  // namespace

GameObject& ControllerColliderHit::GetGameObject() const { return collider->GetGameObject(); }

// One move in progress: where the capsule centre is, how far it went, what it touched.
struct CharacterController::MoveState {
  PhysicsWorld& world;
  glm::vec3 position{0.0f};
  glm::vec3 direction{0.0f};  // unit direction of the whole move
  float travelled = 0.0f;
  float skin = 0.0f;
  float walkableY = 0.0f;     // normals at least this upright are ground one can stand on
  float halfSegment = 0.0f;   // from the centre to either cap's sphere centre
  std::size_t firstHit = 0;   // this move's entries in m_hits
  int flags = kCollisionNone;
  bool stepping = false;
  float stepTopY = 0.0f;      // the highest ledge this move may step onto
  bool landedSteep = false;
};

void CharacterController::SetCenter(const glm::vec3& center) {
  m_center = center;
  ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
  m_radius = radius;
  ShapeChanged();
}

void CharacterController::SetHeight(float height) {
  m_height = height;
  ShapeChanged();
}

ColliderShape CharacterController::GetShape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Capsule;
  shape.center = m_center;
  shape.radius = m_radius;
  shape.height = std::max(m_height, 2.0f * m_radius);
  shape.direction = 1;
  shape.upright = true;
  return shape;
}

bool CharacterController::SweepOnce(MoveState& state, const glm::vec3& delta, SweepHit& hit) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!state.world.Sweep(*this, state.position, state.position + delta, hit)) return false;
    if (hit.distance > kStuckDistance || attempt > 0) return true;
    // Something moved into the body (or it was placed overlapping): step out, then sweep again.
    glm::vec3 push(0.0f);
    if (!state.world.FindPenetration(*this, state.position, push)) return true;
    state.position += push + glm::normalize(push) * state.skin;
  }
  return true;
}

// Goes toward the contact, stopping where the gap to the surface (along its normal) is the skin
// width; never backward. Returns the distance moved.
float CharacterController::Touch(MoveState& state, const glm::vec3& direction, const SweepHit& hit) {
  const float approach = -glm::dot(direction, hit.normal);  // 1 head-on, toward 0 grazing
  const float backOff = approach > 1e-3f ? state.skin / approach : hit.distance;
  const float moved = std::clamp(hit.distance - backOff, 0.0f, hit.distance);
  state.position += direction * moved;
  state.travelled += moved;
  return moved;
}

void CharacterController::Record(MoveState& state, const SweepHit& hit) {
  const float bottom = state.position.y - state.halfSegment;
  const float top = state.position.y + state.halfSegment;
  if (hit.point.y < bottom + 1e-3f) state.flags |= kCollisionBelow;
  else if (hit.point.y > top - 1e-3f) state.flags |= kCollisionAbove;
  else state.flags |= kCollisionSides;
  for (std::size_t i = state.firstHit; i < m_hits.size(); ++i)
    if (m_hits[i].hit.collider == hit.collider) return;  // once per collider per move
  PendingHit pending;
  pending.hit = ControllerColliderHit{this, hit.collider, hit.point, hit.normal, state.direction, state.travelled};
  pending.collider = Ref<Collider>(hit.collider);
  m_hits.push_back(std::move(pending));
}

// Collide and slide: move until something is met, keep the skin gap, and go on along the surface
// with what is left. With `levelSteepFaces`, a face too steep to walk on is slid along level, so
// the body cannot climb it; sliding down a steep face takes its true slant.
void CharacterController::Slide(MoveState& state, glm::vec3 motion, bool levelSteepFaces) {
  for (int i = 0; i < kSlideIterations; ++i) {
    const float length = glm::length(motion);
    if (length < kMinMove) break;
    const glm::vec3 direction = motion / length;
    // Reaching a skin further finds what the move would bring within the skin.
    SweepHit hit;
    if (!SweepOnce(state, direction * (length + state.skin), hit) || hit.distance - state.skin >= length) {
      state.position += motion;
      state.travelled += length;
      break;
    }
    const float moved = Touch(state, direction, hit);
    Record(state, hit);
    glm::vec3 normal = hit.normal;
    if (levelSteepFaces && normal.y < state.walkableY) {
      const glm::vec3 level(normal.x, 0.0f, normal.z);
      if (glm::length(level) > 1e-4f) normal = glm::normalize(level);
    }
    const glm::vec3 rest = direction * (length - moved);
    motion = rest - normal * std::min(glm::dot(rest, normal), 0.0f);
  }
}

void CharacterController::SweepUp(MoveState& state, float distance) {
  SweepHit hit;
  if (!SweepOnce(state, glm::vec3(0.0f, distance, 0.0f), hit)) {
    state.position.y += distance;
    state.travelled += distance;
    return;
  }
  Touch(state, glm::vec3(0.0f, 1.0f, 0.0f), hit);
  Record(state, hit);
}

// A body that came to rest closer to the ground than the skin (placed there, or pushed down by a
// recovery that fell short) is lifted back to a skin above it: a sweep that starts that close is
// not "stuck", so nothing else would, and a short ray down from the feet would start inside the
// ground's collision margin and miss it.
void CharacterController::RestoreSkinGap(MoveState& state, const SweepHit& ground, float moved) {
  const float gap = (ground.distance - moved) * ground.normal.y;
  const float shortfall = state.skin - gap;
  if (!(shortfall > kMinMove)) return;
  SweepHit above;
  float lift = shortfall;
  if (SweepOnce(state, glm::vec3(0.0f, shortfall + state.skin, 0.0f), above))
    lift = std::clamp(above.distance - state.skin, 0.0f, shortfall);
  state.position.y += lift;
}

// Lowers the body by `distance`, probing a little further so that ground within the skin counts;
// a surface too steep to stand on is slid down instead.
void CharacterController::SettleDown(MoveState& state, float distance) {
  const float probe = 2.0f * state.skin;
  SweepHit hit;
  if (!SweepOnce(state, glm::vec3(0.0f, -(distance + probe), 0.0f), hit)) {
    state.position.y -= distance;
    state.travelled += distance;
    return;
  }
  const float moved = Touch(state, glm::vec3(0.0f, -1.0f, 0.0f), hit);
  Record(state, hit);
  if (hit.normal.y >= state.walkableY) {
    RestoreSkinGap(state, hit, moved);
    return;
  }
  // Coming down onto the edge of a ledge gives a slanted contact; a ledge within the step offset
  // is ground all the same. The face just beyond the contact tells a ledge from a steep slope.
  if (state.stepping && hit.point.y <= state.stepTopY && hit.point.y < state.position.y - state.halfSegment) {
    glm::vec3 outward(hit.point.x - state.position.x, 0.0f, hit.point.z - state.position.z);
    if (glm::length(outward) > 1e-5f) outward = glm::normalize(outward);
    RaycastHit surface;
    const glm::vec3 above = hit.point + outward * 0.02f + glm::vec3(0.0f, 0.05f, 0.0f);
    if (state.world.RaycastFrom(*this, above, glm::vec3(0.0f, -1.0f, 0.0f), 0.1f, surface) &&
        surface.normal.y >= state.walkableY)
      return;
  }
  state.landedSteep = true;
  const float rest = distance - moved;
  if (rest > kMinMove) {
    const glm::vec3 down(0.0f, -rest, 0.0f);
    const glm::vec3 along = down - hit.normal * std::min(glm::dot(down, hit.normal), 0.0f);
    Slide(state, along, false);
  }
}

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
  if (!IsInWorld()) return kCollisionNone;
  PhysicsWorld& world = PhysicsWorld::Current();
  const glm::vec3 start = world.ShapePosition(*this);
  const glm::vec3 scale = glm::abs(GetTransform().LossyScale());
  const float radius = m_radius * std::max(scale.x, scale.z);
  const float height = std::max(m_height, 2.0f * m_radius) * scale.y;

  if (m_hits.capacity() < kReservedHits) m_hits.reserve(kReservedHits);
  MoveState state{world};
  state.skin = std::max(m_skinWidth, 0.0f);
  state.walkableY = std::cos(glm::radians(std::clamp(m_slopeLimit, 0.0f, 90.0f)));
  state.halfSegment = std::max(0.5f * height - radius, 0.0f);
  state.firstHit = m_hits.size();
  const float motionLength = glm::length(motion);
  state.direction = motionLength > 0.0f ? motion / motionLength : glm::vec3(0.0f);

  const glm::vec3 sideways(motion.x, 0.0f, motion.z);
  const float vertical = motion.y;
  // Step up and back down only from the ground, and never for a body moving up: a launch must
  // not be pulled back onto the ground.
  const bool stepping = m_isGrounded && vertical <= 0.0f && m_stepOffset > 0.0f && glm::length(sideways) > kMinMove;

  const float feetY = start.y - state.halfSegment - radius;
  auto attempt = [&](bool step) {
    state.stepping = step;
    state.stepTopY = feetY + m_stepOffset + 1e-3f;
    state.position = start;
    state.travelled = 0.0f;
    state.flags = kCollisionNone;
    state.landedSteep = false;
    m_hits.resize(state.firstHit);
    const float lift = std::max(vertical, 0.0f) + (step ? m_stepOffset : 0.0f);
    const float before = state.position.y;
    if (lift > 0.0f) SweepUp(state, lift);
    const float climbed = step ? state.position.y - before : 0.0f;
    Slide(state, sideways, true);
    if (vertical <= 0.0f) SettleDown(state, -vertical + climbed);
  };
  // Every sweep below stays within this of the start, unless a push out of an overlap moves it.
  world.BeginMoveRegion(*this, motionLength + std::max(m_stepOffset, 0.0f) + 3.0f * state.skin + 0.01f);
  attempt(stepping);
  // A step that ends on a face too steep to stand on is no step: move without it.
  if (stepping && state.landedSteep) attempt(false);
  world.EndMoveRegion();

  const glm::vec3 displacement = state.position - start;
  m_collisionFlags = static_cast<CollisionFlags>(state.flags);
  m_isGrounded = (state.flags & kCollisionBelow) != 0;
  const float deltaTime = Time::DeltaTime();
  m_velocity = deltaTime > 0.0f ? displacement / deltaTime : glm::vec3(0.0f);

  Transform& transform = GetTransform();
  transform.SetPosition(transform.Position() + displacement);
  world.MoveCollider(*this, state.position);
  const CollisionFlags flags = m_collisionFlags;
  DeliverHits(state.firstHit);
  return flags;
}

void CharacterController::DeliverHits(std::size_t first) {
  const std::size_t end = m_hits.size();
  const Ref<Collider> self(this);
  // Only the components that override the hook hear of the hits.
  if (!(GetGameObject().ReportListeners() & kReportControllerColliderHit)) {
    m_hits.resize(first);
    return;
  }
  for (std::size_t i = first; i < end && self; ++i) {
    // Copies: a handler may move this body again, which appends to m_hits.
    const ControllerColliderHit hit = m_hits[i].hit;
    const Ref<Collider> touched = m_hits[i].collider;
    GameObject& object = GetGameObject();
    const auto& components = object.Components();
    for (std::size_t c = 0; c < components.size() && self && touched; ++c) {
      Component* component = components[c].get();
      if (component->ListensTo(kReportControllerColliderHit) && component->IsActiveAndEnabled())
        component->OnControllerColliderHit(hit);
    }
  }
  if (self) m_hits.resize(first);
}

void CharacterController::Describe(FieldVisitor& v) {
  Collider::Describe(v);
  v("m_center", m_center);
  v("m_radius", m_radius);
  v("m_height", m_height);
  v("m_skinWidth", m_skinWidth);
  v("m_slopeLimit", m_slopeLimit);
  v("m_stepOffset", m_stepOffset);
}

}  // namespace engine
