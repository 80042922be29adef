#pragma once

#include <cstdint>

// How a race was won; every win is reported as Default.
enum class WinType : std::int32_t {
  Default = 0,
};
