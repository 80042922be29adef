#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "framework/GameApp.h"

// The boot component: keeps the boot object across scene loads and starts the application when
// it is created, opens the loading curtain and enters the loading state on the first frame, and
// ticks the application every frame.
class GameLauncher final : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  engine::Ref<GameApp> m_gameApp;
};
