#include "riders/SpeedData.h"

#include <algorithm>
#include <cmath>

#include "engine/serialize/FieldVisitor.h"

float SpeedData::CurveAt(float progress) const { return HasCurve() ? m_curve.Evaluate(progress) : 0.0f; }

float SpeedData::CurrentSpeed() const {
  if (m_time <= 0.0f || m_CurrentDuration >= m_time) return 0.0f;
  return m_speed * CurveAt(m_CurrentDuration / m_time);
}

float SpeedData::SidewaysSpeed(float sidewaysPortion) const {
  if (!HasCurve() || m_time <= 0.0f || m_CurrentDuration >= m_time * sidewaysPortion) return 0.0f;
  // Sideways per unit forward, but never more than the push's own speed: a push from nearly
  // abreast (a crash from just behind the side) would otherwise fling a rider off the track at
  // thousands of units per second, and at z = 0 the push is exactly m_speed * x.
  const float ratio = m_Direction.z != 0.0f ? std::clamp(m_Direction.x / std::fabs(m_Direction.z), -1.0f, 1.0f)
                                            : m_Direction.x;
  const float strength = m_speed * ratio;
  return strength * CurveAt(m_CurrentDuration / m_time);
}

void SpeedData::Advance(float deltaTime) {
  if (m_time > m_CurrentDuration) m_CurrentDuration = std::max(0.0f, std::min(m_CurrentDuration + deltaTime, m_time));
}

void SpeedData::Describe(engine::FieldVisitor& v) {
  v("m_time", m_time);
  v("m_speed", m_speed);
  v("m_isStop", m_isStop);
  v("m_curve", m_curve);
  v("m_CurrentDuration", m_CurrentDuration);
  v("m_Direction", m_Direction);
}
