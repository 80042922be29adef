#pragma once

namespace engine {
class FieldVisitor;
}

// The pacing speed that the roster gives a computer rider.
struct FixedSpeedData {
  bool m_enable = false;
  float m_speed = 0.0f;  // extra forward speed, units per second, while m_enable is set

  void Describe(engine::FieldVisitor& v);
};
