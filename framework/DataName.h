#pragma once

#include <cstdint>

// Keys of the data modules.
enum class DataName : std::int32_t {
  PlayerDataModule = 0,
  LanguageDataModule = 1,  // no module answers to it
  LevelDataModule = 2,
};
