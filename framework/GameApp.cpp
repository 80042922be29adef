/*
 * Copies the manager links read from the boot scene into process-wide references, then fills the
 * managers from the game's registry and ticks five of them each frame. Describe has to have filled
 * the members before StartUp runs, since StartUp takes whatever they hold.
 */
#include "framework/GameApp.h"

#include <memory>

#include "engine/log/Log.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"

void GameApp::Describe(engine::FieldVisitor& v) {
  v("m_event", m_event);
  v("m_data", m_data);
  v("m_coroutine", m_coroutine);
  v("m_ui", m_ui);
  v("m_state", m_state);
  v("m_table", m_table);
  v("m_resources", m_resources);
  v("m_scene", m_scene);
  v("m_sound", m_sound);
  v("m_http", m_http);
}

void GameApp::StartUp() {
  // Publishing comes before all registration: the calls below fetch their managers through the
  // static accessors, and so can any module that asks for a service while it is being registered.
  ms_event = m_event;
  ms_data = m_data;
  ms_coroutine = m_coroutine;
  ms_ui = m_ui;
  ms_state = m_state;
  ms_table = m_table;
  ms_resources = m_resources;
  ms_scene = m_scene;
  ms_sound = m_sound;
  ms_http = m_http;

  RegisterAllMessage(Event());
  RegisterAllDataModules(Data());
  RegisterAllViewModules(UI());
  RegisterAllStates(State());
}

void GameApp::RegisterAllMessage(EventSystemManager*) {
  // The place for application-wide message handlers; the game has none.
}

void GameApp::RegisterAllDataModules(DataModuleManager* datas) {
  // A missing manager costs only its own list: the error is logged and StartUp goes on to the next
  // kind.
  if (!datas) {
    engine::Log::Error("GameApp: the boot scene gives no data module manager");
    return;
  }
  for (const auto& make : ms_registry.DataModules()) datas->RegisterDataModule(make());
}

void GameApp::RegisterAllViewModules(ViewModuleManager* views) {
  if (!views) {
    engine::Log::Error("GameApp: the boot scene gives no screen manager");
    return;
  }
  // Registration order is the screens' tick order.
  for (const auto& make : ms_registry.ViewModules())
    views->RegisterViewModule(std::make_shared<ViewModuleData>(make()));
}

void GameApp::RegisterAllStates(StateManager* states) {
  if (!states) {
    engine::Log::Error("GameApp: the boot scene gives no state machine");
    return;
  }
  for (const auto& make : ms_registry.States()) states->RegisterState(make());
}

void GameApp::OnUpdate() {
  const float deltaTime = engine::Time::DeltaTime();
  const float unscaledDeltaTime = engine::Time::UnscaledDeltaTime();
  // Each accessor is read just before its use, so a service destroyed earlier in the same tick is
  // skipped. As the bus drains first, a message that a screen or state queues during its own tick
  // is delivered in the next frame.
  if (EventSystemManager* events = Event()) events->OnUpdate(deltaTime, unscaledDeltaTime);
  if (ViewModuleManager* views = UI()) views->OnUpdate(deltaTime, unscaledDeltaTime);
  if (StateManager* states = State()) states->OnUpdate(deltaTime, unscaledDeltaTime);
  if (SceneManager* scenes = Scene()) scenes->OnUpdate(deltaTime, unscaledDeltaTime);
  if (ResourcesManager* resources = Resources()) resources->OnUpdate(deltaTime, unscaledDeltaTime);
}
