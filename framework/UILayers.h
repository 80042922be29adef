#pragma once

#include <cstdint>

// Layer roots of the screen manager: the loading curtain opens on Second, every other screen on First.
enum class UILayers : std::int32_t {
  First = 0,
  Second = 1,
};
