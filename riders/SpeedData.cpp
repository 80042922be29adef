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
  const float strength = m_Direction.z != 0.0f ? m_speed * m_Direction.x / std::fabs(m_Direction.z)
                                               : m_speed * m_Direction.x;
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
