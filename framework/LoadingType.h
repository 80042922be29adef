#pragma once

#include <cstdint>

// The loading curtain's motions; also the data with which the curtain screen is opened.
enum class LoadingType : std::int32_t {
  Null = 0,    // no motion
  Closed = 1,  // closing: the halves come together
  Opened = 2,  // opening: the halves move apart
};
