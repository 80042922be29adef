#pragma once

#include <initializer_list>
#include <vector>

#include "engine/animation/Keyframe.h"

namespace engine {

class FieldVisitor;

// A value over time given by keys; between two keys a cubic Hermite segment through both values
// with the keys' tangents, as curve editors draw it; before the first and after the last key the
// end values hold. An empty curve is 0 everywhere.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line through two keys (both tangents the line's slope).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  // Flat tangents at both ends: a smooth start and stop.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  float Evaluate(float time) const;

  const std::vector<Keyframe>& Keys() const { return m_keys; }
  std::size_t Length() const { return m_keys.size(); }
  // Room for `keys` keys: a curve assigned again and again (a rider's running effect) then never
  // allocates for curves up to that size.
  void Reserve(std::size_t keys) { m_keys.reserve(keys); }
  // Inserts in time order; a key at the same time as an existing one replaces it.
  void AddKey(const Keyframe& key);

  // JSON: {"m_keys": [{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0}, ...]}.
  void Describe(FieldVisitor& v);

 private:
  void SortKeys();

  std::vector<Keyframe> m_keys;
};

}  // namespace engine
