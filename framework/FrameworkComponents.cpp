/*
 * Ties the class names used in JSON documents to the C++ component types, through one Register
 * call per class. The full headers are included because Register is a template instantiated with
 * each type.
 */
#include "framework/FrameworkComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "framework/CoroutineManager.h"
#include "framework/CoroutionAgent.h"
#include "framework/DataModuleManager.h"
#include "framework/EventSystemManager.h"
#include "framework/GameApp.h"
#include "framework/GameLauncher.h"
#include "framework/HttpManager.h"
#include "framework/ResourcesManager.h"
#include "framework/SceneManager.h"
#include "framework/SoundManager.h"
#include "framework/StateManager.h"
#include "framework/UIPool.h"
#include "framework/ViewModuleManager.h"
#include "tables/LocalModelManager.h"

void RegisterFrameworkComponents() {
  using engine::ComponentRegistry;
  // The string is the key that documents carry, separate from the C++ name: if a class is renamed,
  // its string has to stay or existing documents no longer match.
  ComponentRegistry::Register<GameLauncher>("GameLauncher");
  ComponentRegistry::Register<GameApp>("GameApp");
  ComponentRegistry::Register<EventSystemManager>("EventSystemManager");
  ComponentRegistry::Register<DataModuleManager>("DataModuleManager");
  ComponentRegistry::Register<CoroutineManager>("CoroutineManager");
  ComponentRegistry::Register<CoroutionAgent>("CoroutionAgent");
  ComponentRegistry::Register<ViewModuleManager>("ViewModuleManager");
  ComponentRegistry::Register<UIPool>("UIPool");
  ComponentRegistry::Register<StateManager>("StateManager");
  // Declared under tables/, but GameApp links to it like the other managers, so it is registered
  // along with them.
  ComponentRegistry::Register<LocalModelManager>("LocalModelManager");
  ComponentRegistry::Register<ResourcesManager>("ResourcesManager");
  ComponentRegistry::Register<SceneManager>("SceneManager");
  ComponentRegistry::Register<SoundManager>("SoundManager");
  ComponentRegistry::Register<HttpManager>("HttpManager");
}
