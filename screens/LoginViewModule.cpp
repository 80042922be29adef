/*
 * Lets the player edit a stored name and leave for the match screen. OnCreate fetches the widgets,
 * OnOpen fills the field from PlayerDataModule and then subscribes, and each edit writes the
 * field's text straight back to that module. OnClose drops both subscriptions, so the handlers are
 * bound only while the screen is open.
 */
#include "screens/LoginViewModule.h"

#include "engine/log/Log.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "framework/PlayerDataModule.h"
#include "framework/ViewTools.h"

namespace {

// Logs and returns null if either the object or its component is missing; the methods below test
// each widget before using it.
template <class T>
T* WidgetOf(const std::unordered_map<std::string, engine::GameObject*>& objects, const std::string& name) {
  auto found = objects.find(name);
  T* widget = found != objects.end() ? found->second->GetComponent<T>() : nullptr;
  if (!widget) engine::Log::Error("LoginViewModule: the screen has no widget \"" + name + "\"");
  return widget;
}

// Looked up at each use. On null the field keeps its text and edits are not stored.
PlayerDataModule* Player() {
  return FrameworkExpand::GetDataModule<PlayerDataModule>(GameApp::Data(), DataName::PlayerDataModule);
}

using NameHandler = engine::Delegate<void(const std::string&)>;
using ClickHandler = engine::Delegate<void()>;

}  // namespace

engine::GameObject* LoginViewModule::OnCreate() {
  UIPool* pool = GameApp::UI() ? GameApp::UI()->Pool() : nullptr;
  m_gameObject = pool ? pool->m_loginUI.Get() : nullptr;
  const auto objects = ViewTools::CollectAllGameObjects(m_gameObject.Get());
  m_nameInput = WidgetOf<engine::InputField>(objects, "InputName");
  if (m_nameInput) m_nameInput->SetContentType(engine::InputField::ContentType::Alphanumeric);
  m_tapToPlayButton = WidgetOf<engine::Button>(objects, "TapToPlay");
  return m_gameObject.Get();
}

void LoginViewModule::OnOpen(const std::any&) {
  // A second opening while open would otherwise subscribe twice (and the text set below would
  // count as an edit).
  Unsubscribe();
  if (m_nameInput) {
    // The text goes in before the listener is added, so showing the stored name does not run
    // OnInputNameChanged.
    if (PlayerDataModule* player = Player()) m_nameInput->SetText(player->PlayerName());
    m_nameInput->OnValueChanged().AddListener(NameHandler::Bind<&LoginViewModule::OnInputNameChanged>(this));
  }
  if (m_tapToPlayButton)
    m_tapToPlayButton->OnClick().AddListener(ClickHandler::Bind<&LoginViewModule::OnClickTapToPlayButton>(this));
  engine::Log::Info("Login screen open, name \"" + (m_nameInput ? m_nameInput->GetText() : std::string()) + "\"");
}

void LoginViewModule::OnClose() { Unsubscribe(); }

// RemoveListener gets a newly bound delegate, so it must name the same method and object as the
// one added in OnOpen.
void LoginViewModule::Unsubscribe() {
  // The screen may be closed before its first opening fetched the widgets.
  if (m_tapToPlayButton)
    m_tapToPlayButton->OnClick().RemoveListener(ClickHandler::Bind<&LoginViewModule::OnClickTapToPlayButton>(this));
  if (m_nameInput)
    m_nameInput->OnValueChanged().RemoveListener(NameHandler::Bind<&LoginViewModule::OnInputNameChanged>(this));
}

void LoginViewModule::OnInputNameChanged(const std::string& name) {
  // The field's current text is preferred to the argument, which serves only when the field is
  // gone.
  if (PlayerDataModule* player = Player()) player->SetPlayerName(m_nameInput ? m_nameInput->GetText() : name);
  engine::Log::Info("OnInputNameChanged = " + name);
}

void LoginViewModule::OnClickTapToPlayButton() {
  engine::Log::Info("OnClickTapToPlayButton");
  FrameworkExpand::OpenView(GameApp::UI(), ViewName::MatchViewModule, {}, UILayers::First);
  FrameworkExpand::CloseView(GameApp::UI(), ViewName::LoginViewModule);
}
