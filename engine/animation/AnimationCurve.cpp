/*
 * Keeps keys in time order and evaluates the curve between them by cubic Hermite interpolation.
 * The constructors and Describe sort the whole list, while AddKey inserts at the right place;
 * Evaluate's binary search depends on that order.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/serialize/FieldVisitor.h"

namespace engine {

void Keyframe::Describe(FieldVisitor& v) {
  v("time", time);
  v("value", value);
  v("inTangent", inTangent);
  v("outTangent", outTangent);
}

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : m_keys(keys) { SortKeys(); }
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) { SortKeys(); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  const float span = timeEnd - timeStart;
  // Two keys at the same time have no slope, so it becomes 0 instead of a division by zero.
  const float slope = span != 0.0f ? (valueEnd - valueStart) / span : 0.0f;
  return AnimationCurve{{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return AnimationCurve{{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return AnimationCurve{{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}};
}

void AnimationCurve::AddKey(const Keyframe& key) {
  auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key.time,
                             [](const Keyframe& k, float time) { return k.time < time; });
  if (at != m_keys.end() && at->time == key.time) *at = key;
  else m_keys.insert(at, key);
}

void AnimationCurve::SortKeys() {
  // Stable, so keys with equal times keep their given order. Unlike AddKey, this keeps such
  // duplicates.
  std::stable_sort(m_keys.begin(), m_keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
  if (m_keys.empty()) return 0.0f;
  if (time <= m_keys.front().time) return m_keys.front().value;
  if (time >= m_keys.back().time) return m_keys.back().value;
  // First key after `time`; the segment is [next - 1, next].
  auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  // An infinite tangent makes the segment a step that holds the first key's value; in the formula
  // below it would give infinities or NaN.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  // The fraction of the segment passed. With flat keys (0 s, 0) and (2 s, 10), time 0.5 gives s =
  // 0.25 and h01 = 0.15625, so the result is 1.5625.
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per second, so they scale with the segment's length.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

void AnimationCurve::Describe(FieldVisitor& v) {
  v("m_keys", m_keys);
  // Keys read from JSON may come in any order.
  SortKeys();
}

}  // namespace engine
