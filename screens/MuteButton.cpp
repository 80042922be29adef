/*
 * Keeps a button's label in step with the sound manager's mute state. A click flips the state, and
 * ShowState, run on enabling, after a click and every frame, reads it back from the manager, so no
 * copy is held here.
 */
#include "screens/MuteButton.h"

#include "engine/core/Delegate.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/GameApp.h"

namespace {
using ClickHandler = engine::Delegate<void()>;
}  // namespace

void MuteButton::Describe(engine::FieldVisitor& v) {
  v("m_label", m_label);
  v("m_onText", m_onText);
  v("m_offText", m_offText);
}

// Pairs with OnDisable: the listener is added at each enabling and removed at each disabling, so
// repeated cycles do not pile up listeners.
void MuteButton::OnEnable() {
  m_button = GetGameObject().GetComponent<engine::Button>();
  if (engine::Button* button = m_button.Get()) button->OnClick().AddListener(ClickHandler::Bind<&MuteButton::OnClick>(this));
  ShowState();
}

void MuteButton::OnDisable() {
  if (engine::Button* button = m_button.Get())
    button->OnClick().RemoveListener(ClickHandler::Bind<&MuteButton::OnClick>(this));
}

// The key can flip the switch while the button shows; the label follows every frame.
void MuteButton::Update() { ShowState(); }

void MuteButton::OnClick() {
  if (SoundManager* sound = GameApp::Sound()) sound->SetMute(!sound->IsMute());
  ShowState();
}

void MuteButton::ShowState() {
  engine::Text* label = m_label.Get();
  const SoundManager* sound = GameApp::Sound();
  if (!label || !sound) return;
  const std::string& wanted = sound->IsMute() ? m_offText : m_onText;
  // Compared first because this runs every frame, so an unchanged label is not set again.
  if (label->GetText() != wanted) label->SetText(wanted);
}
