/*
 * Names the two mobile platforms, with fixed 32-bit values.
 */
#pragma once

#include <cstdint>

enum class BRDPlatformType : std::int32_t {
  Plat_ANDROID = 0,
  Plat_IOS = 1,
};
