#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// The sound switch on a button: a tap mutes or unmutes the game through the sound manager (which
// keeps the choice in the preferences), and the label says what the switch is now, whichever way
// it was changed (the M key too).
//
// JSON fields: "m_label" (the button's Text), "m_onText" (default "Sound on"), "m_offText"
// (default "Sound off").
class MuteButton : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  engine::Ref<engine::Text> m_label;
  std::string m_onText = "Sound on";
  std::string m_offText = "Sound off";

 private:
  void OnClick();
  void ShowState();

  engine::Ref<engine::Button> m_button;
};
