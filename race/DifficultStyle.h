#pragma once

#include <cstdint>

// Which difficulty record of the roster a race uses.
enum class DifficultStyle : std::int32_t {
  Simple = 0,
  Normal = 1,
  Difficult = 2,
};
