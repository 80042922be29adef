#pragma once

#include <cstdint>

// How a race was lost; every fail is reported as Default.
enum class FailType : std::int32_t {
  Default = 0,
};
