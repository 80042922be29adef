#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ControllerColliderHit.h"

namespace engine {

struct SweepHit;

// Where the last move touched something.
enum CollisionFlags : std::uint8_t {
  kCollisionNone = 0,
  kCollisionSides = 1 << 0,
  kCollisionAbove = 1 << 1,
  kCollisionBelow = 1 << 2,
};

// A walking body: an upright capsule that moves only when told to, sliding along what it meets.
// Move(motion) lifts the capsule by the step offset (when it stood on ground and is not moving
// up), slides it sideways, then lowers it back onto the ground, so it climbs ledges up to the step
// offset and slopes up to the slope limit and follows the ground down; a body moving up is never
// pulled down. It stops up to a skin width short of what it meets (rests a skin width above the
// ground). A move sets the grounded flag (something touched below the capsule's lower sphere
// centre), the velocity (displacement / Time::DeltaTime(), the fixed step inside FixedUpdate) and
// delivers OnControllerColliderHit to the active components of its object, once per collider
// touched in the move, after the move. Its triggers are entered and left at the next physics
// step. It is a collider too: other bodies' sweeps and rays meet it. Disabled or inactive, it is
// out of the world and Move does nothing.
class CharacterController : public Collider {
 public:
  CollisionFlags Move(const glm::vec3& motion);
  bool IsGrounded() const { return m_isGrounded; }
  glm::vec3 GetVelocity() const { return m_velocity; }
  CollisionFlags GetCollisionFlags() const { return m_collisionFlags; }

  const glm::vec3& GetCenter() const { return m_center; }
  void SetCenter(const glm::vec3& center);
  float GetRadius() const { return m_radius; }
  void SetRadius(float radius);
  float GetHeight() const { return m_height; }  // caps included
  void SetHeight(float height);
  float GetSkinWidth() const { return m_skinWidth; }
  void SetSkinWidth(float skinWidth) { m_skinWidth = skinWidth; }
  float GetSlopeLimit() const { return m_slopeLimit; }  // degrees from level
  void SetSlopeLimit(float degrees) { m_slopeLimit = degrees; }
  float GetStepOffset() const { return m_stepOffset; }
  void SetStepOffset(float stepOffset) { m_stepOffset = stepOffset; }

  ColliderShape GetShape() const override;
  void Describe(FieldVisitor& v) override;

 private:
  struct PendingHit {
    ControllerColliderHit hit;
    Ref<Collider> collider;
  };
  struct MoveState;

  void Slide(MoveState& state, glm::vec3 motion, bool levelSteepFaces);
  void SweepUp(MoveState& state, float distance);
  void SettleDown(MoveState& state, float distance);
  void RestoreSkinGap(MoveState& state, const SweepHit& ground, float moved);
  bool SweepOnce(MoveState& state, const glm::vec3& delta, SweepHit& hit);
  float Touch(MoveState& state, const glm::vec3& direction, const SweepHit& hit);
  void Record(MoveState& state, const SweepHit& hit);
  void DeliverHits(std::size_t first);

  glm::vec3 m_center{0.0f};
  float m_radius = 0.5f;
  float m_height = 2.0f;
  float m_skinWidth = 0.08f;
  float m_slopeLimit = 45.0f;
  float m_stepOffset = 0.3f;

  bool m_isGrounded = false;
  CollisionFlags m_collisionFlags = kCollisionNone;
  glm::vec3 m_velocity{0.0f};
  std::vector<PendingHit> m_hits;  // this move's contacts (and a nested move's, after them)
};

}  // namespace engine
