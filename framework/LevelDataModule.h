#pragma once

#include <cstdint>

#include "framework/DataName.h"
#include "framework/IDataModule.h"

// Race result data; nothing reads or writes it yet.
class LevelDataModule final : public IDataModule {
 public:
  int GetName() const override { return static_cast<int>(DataName::LevelDataModule); }
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

  std::int32_t m_playerRanking = 0;
};
