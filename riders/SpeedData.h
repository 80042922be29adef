#pragma once

#include <cstddef>

#include <glm/vec3.hpp>

#include "engine/animation/AnimationCurve.h"

namespace engine {
class FieldVisitor;
}

// One timed speed effect (a boost, a brake, a push), passed and stored by value. A rider runs at
// most one; a new one replaces it.
struct SpeedData {
  // Keys a rider's effect records hold without allocating; designer curves have a handful.
  static constexpr std::size_t kReservedCurveKeys = 8;

  float m_time = 0.0f;   // seconds; an effect of 0 or less does nothing
  float m_speed = 0.0f;  // peak strength, units per second; negative brakes
  bool m_isStop = false;  // carried along; no rider reads it
  // The effect's shape over elapsed / m_time (0 to 1), multiplying m_speed. A curve without keys
  // is no curve: the effect then contributes nothing, forward or sideways.
  engine::AnimationCurve m_curve;
  float m_CurrentDuration = 0.0f;  // elapsed seconds; the receiving rider resets it to 0
  glm::vec3 m_Direction{0.0f};     // world direction of the push; its x pushes sideways early on

  bool HasCurve() const { return m_curve.Length() > 0; }
  // The curve at `progress` (0 to 1 of the effect), 0 without a curve.
  float CurveAt(float progress) const;
  // The forward speed the effect adds now: m_speed times the curve while it runs, else 0.
  float CurrentSpeed() const;
  // The sideways speed of the push now, while the elapsed time is within `sidewaysPortion` (0 to 1)
  // of the effect: m_speed times the curve, scaled by the direction's x over its |z| limited to
  // -1..1 (or by x alone for a purely sideways direction); 0 otherwise and without a curve.
  float SidewaysSpeed(float sidewaysPortion) const;
  // Moves the elapsed time on by `deltaTime` seconds, never past m_time.
  void Advance(float deltaTime);

  // Room for curves of up to kReservedCurveKeys keys, so that effects copied in mid-race do not allocate.
  void ReserveCurve() { m_curve.Reserve(kReservedCurveKeys); }

  void Describe(engine::FieldVisitor& v);
};
