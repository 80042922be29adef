#pragma once

#include <cstdint>

// A fingerprint of the race as it stands after a frame: the controller's state, and every
// rider's position, rotation and place. Two runs that digest alike frame by frame played alike.
class StateDigest {
 public:
  static std::uint64_t Now();
};
