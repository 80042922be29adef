#pragma once

#include <any>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "framework/IViewModule.h"
#include "framework/ViewName.h"

// The screen after a race lost early: its template and a tap-to-play button that restarts.
class FailViewModule final : public IViewModule {
 public:
  int GetName() const override { return static_cast<int>(ViewName::FailViewModule); }
  engine::GameObject* OnCreate() override;
  // Subscribes the button (once, however often the screen is opened).
  void OnOpen(const std::any& data) override;
  void OnUpdate(float, float) override {}
  void OnClose() override;
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

 private:
  void Unsubscribe();
  void OnClickTapToPlayButton();

  engine::Ref<engine::GameObject> m_gameObject;
  engine::Ref<engine::Button> m_tapToPlayButton;
};
