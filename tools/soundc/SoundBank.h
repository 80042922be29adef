#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Synth.h"

// Every sound the game ships, made from voices: the two music loops and the race's effects.
// Resource names are "Sound/<Name>".
class SoundBank {
 public:
  static const std::vector<std::string>& Names();
  // The finished sound, mastered; throws std::invalid_argument for a name not in Names().
  static Synth Make(std::string_view name);
};
