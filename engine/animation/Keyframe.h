#pragma once

namespace engine {

class FieldVisitor;

// One key of a curve: the value at a time and the slopes (value per second) arriving at it and
// leaving it. An infinite out slope holds the value until the next key (a step).
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;

  void Describe(FieldVisitor& v);
};

}  // namespace engine
