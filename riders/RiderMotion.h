#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/physics/RaycastHit.h"
#include "riders/Direction.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

struct SpeedData;

// The arithmetic that the player's and the computer riders' physics steps share.
class RiderMotion {
 public:
  // `speed` limited to 0 .. `upper`; never below 0, even when `upper` is (late in a roll-out or
  // under a strong brake), so a rider never rolls backward.
  static float ClampForward(float speed, float upper);

  // This step's vertical velocity. On the ground, or with a pending jump: a jump (power > 0) sets
  // the carried vertical speed to 2 * carried + power * totalSpeed / maxSpeed and is consumed,
  // otherwise the carried speed is 0. In the air the step's velocity is the mean over the step.
  // In every case gravity is taken off the carried speed afterwards.
  static float Vertical(bool grounded, float& verticalSpeed, float& jumpPower, float totalSpeed, float maxSpeed,
                        float gravity, float dt);

  // Tilts the bike `model` of the rider on `rider`: its up vector eases toward (dx, ny, nz), the
  // ground normal's y and z under the rider (or the model's own up in the air), and while the
  // rider steers (|dx| > 0.01) it leans by (model x - targetX) * 10 degrees, at most
  // maxRollDegrees, about its forward axis toward the target.
  // `probe`: the nearest hit, if the caller has one, of a ray cast straight down from the rider's
  // position on every layer of `groundLayerMask` (triggers ignored), nothing having moved since.
  // When it lies on a ground layer it is the ground ray's own answer, so that ray is not cast.
  static void Lean(engine::GameObject& model, const engine::Transform& rider, bool grounded, int groundLayerMask,
                   float dx, float targetX, bool ride, float maxRollDegrees, float dt,
                   const engine::RaycastHit* probe = nullptr);

  // The current level's path width; 0 when no level is loaded (then there is no edge to cross).
  static float PathWidth();
  // Whether x lies beyond the edges of a path `width` wide centred on x = 0.
  static bool OffTrack(float x, float width);

  // The push of a crash: 5 units per second for 1 s, constant, along `direction` (normalised).
  static void FillCrashPush(SpeedData& push, const glm::vec3& direction);
  // The side push of an attack: `speed` for `time` seconds, constant, along `direction`.
  static void FillSidePush(SpeedData& push, float time, float speed, const glm::vec3& direction);

  // A rider's crash and attack sectors: widths in degrees and reaches in world units.
  struct ContactReach {
    std::int32_t front, back, left, right;
    float attackRadius, crashRadius;
  };
  // Where the rider at `theirs` is, seen from `position` facing +z: the side sector toward it
  // widened by `k` (the other side closed), and None when it is beyond that sector's reach.
  static Direction ContactSector(const glm::vec3& position, const glm::vec3& theirs, float k,
                                 const ContactReach& reach);

  // The game clock in seconds, as the contact tables record it.
  static float Now();
};
