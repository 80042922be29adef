#pragma once

#include <cstdint>

// Keys of the screens in the screen manager.
enum class ViewName : std::int32_t {
  LoadingViewModule = 0,
  LevelViewModule = 1,
  WinViewModule = 2,
  FailViewModule = 3,
  MatchViewModule = 4,
  LoginViewModule = 5,
};
