#pragma once

#include <any>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "framework/IViewModule.h"
#include "framework/ViewName.h"

// The login screen: the player's name in an input field ("InputName", letters and digits only),
// stored at every edit, and a tap-to-play button ("TapToPlay") that moves on to the match screen.
class LoginViewModule final : public IViewModule {
 public:
  int GetName() const override { return static_cast<int>(ViewName::LoginViewModule); }
  engine::GameObject* OnCreate() override;
  // Shows the stored name, then subscribes to the field and the button (once, however often
  // the screen is opened).
  void OnOpen(const std::any& data) override;
  void OnUpdate(float, float) override {}
  void OnClose() override;
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

 private:
  void Unsubscribe();
  void OnInputNameChanged(const std::string& name);
  void OnClickTapToPlayButton();

  engine::Ref<engine::GameObject> m_gameObject;
  engine::Ref<engine::InputField> m_nameInput;
  engine::Ref<engine::Button> m_tapToPlayButton;
};
