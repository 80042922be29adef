#pragma once

#include <utility>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "framework/AppRegistry.h"
#include "framework/CoroutineManager.h"
#include "framework/DataModuleManager.h"
#include "framework/EventSystemManager.h"
#include "framework/HttpManager.h"
#include "framework/ResourcesManager.h"
#include "framework/SceneManager.h"
#include "framework/SoundManager.h"
#include "framework/StateManager.h"
#include "framework/ViewModuleManager.h"
#include "tables/LocalModelManager.h"

// The application root: holds the ten service managers that the boot scene links to it,
// publishes them through process-wide accessors, registers the data modules, screens and states
// that the game handed over (SetRegistry), and runs the per-frame tick of the services that have per-frame work.
class GameApp final : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override;

  // The game's data modules, screens and states, registered by every later StartUp. The program
  // sets them once, before it loads the boot scene; a second call replaces the first.
  static void SetRegistry(AppRegistry registry) { ms_registry = std::move(registry); }

  // Publishes the managers and registers everything; the boot component calls it once.
  void StartUp();
  // Message bus, screens, current state, scene loader, asset loader, in this order, each with
  // the frame's scaled and unscaled times.
  void OnUpdate();

  // The services; null until StartUp has run (and once their objects are gone).
  static EventSystemManager* Event() { return ms_event.Get(); }
  static DataModuleManager* Data() { return ms_data.Get(); }
  static CoroutineManager* CoroutineSystem() { return ms_coroutine.Get(); }
  static ViewModuleManager* UI() { return ms_ui.Get(); }
  static StateManager* State() { return ms_state.Get(); }
  static LocalModelManager* Table() { return ms_table.Get(); }
  static ResourcesManager* Resources() { return ms_resources.Get(); }
  static SceneManager* Scene() { return ms_scene.Get(); }
  static SoundManager* Sound() { return ms_sound.Get(); }
  static HttpManager* Http() { return ms_http.Get(); }
  static void SetSound(SoundManager* sound) { ms_sound = sound; }
  static void SetHttp(HttpManager* http) { ms_http = http; }

 private:
  static void RegisterAllMessage(EventSystemManager* events);
  static void RegisterAllDataModules(DataModuleManager* datas);
  static void RegisterAllViewModules(ViewModuleManager* views);
  static void RegisterAllStates(StateManager* states);

  engine::Ref<EventSystemManager> m_event;
  engine::Ref<DataModuleManager> m_data;
  engine::Ref<CoroutineManager> m_coroutine;
  engine::Ref<ViewModuleManager> m_ui;
  engine::Ref<StateManager> m_state;
  engine::Ref<LocalModelManager> m_table;
  engine::Ref<ResourcesManager> m_resources;
  engine::Ref<SceneManager> m_scene;
  engine::Ref<SoundManager> m_sound;
  engine::Ref<HttpManager> m_http;

  // References, so that a service whose object is destroyed (an engine shut down) reads as null.
  inline static engine::Ref<EventSystemManager> ms_event;
  inline static engine::Ref<DataModuleManager> ms_data;
  inline static engine::Ref<CoroutineManager> ms_coroutine;
  inline static engine::Ref<ViewModuleManager> ms_ui;
  inline static engine::Ref<StateManager> ms_state;
  inline static engine::Ref<LocalModelManager> ms_table;
  inline static engine::Ref<ResourcesManager> ms_resources;
  inline static engine::Ref<SceneManager> ms_scene;
  inline static engine::Ref<SoundManager> ms_sound;
  inline static engine::Ref<HttpManager> ms_http;
  inline static AppRegistry ms_registry;
};
