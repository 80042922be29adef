#pragma once

#include <cstdint>

// Routine channels of the routine manager.
enum class CoroutineName : std::int32_t {
  System = 0,
  Resources = 1,
  AssetBundle = 2,
  UI = 3,
  WebRequest = 4,
  Down = 5,
};
