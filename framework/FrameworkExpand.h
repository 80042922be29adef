/*
 * Lets callers use the managers with typed names, so that a screen name can't be passed where a
 * sound name is expected. Each call checks the manager pointer, turns the enum into the int key
 * through Int and forwards the remaining arguments. Nothing is stored here, and the managers keep
 * working on plain integers.
 */
#pragma once

#include <any>
#include <memory>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "framework/DataModuleManager.h"
#include "framework/DataName.h"
#include "framework/EventSystemManager.h"
#include "framework/LocalMessageName.h"
#include "framework/SoundManager.h"
#include "framework/SoundName.h"
#include "framework/StateManager.h"
#include "framework/StateName.h"
#include "framework/UILayers.h"
#include "framework/ViewModuleManager.h"
#include "framework/ViewName.h"

// The managers' operations with the name enums in place of plain integers:
//   FrameworkExpand::OpenView(GameApp::UI(), ViewName::MatchViewModule, {}, UILayers::First);
// A null manager (before start-up) does nothing and yields nothing.
class FrameworkExpand {
 public:
  static void RegisterEvent(EventSystemManager* events, LocalMessageName name, HandleEvent handle) {
    if (events) events->RegisterEvent(Int(name), std::move(handle));
  }
  static void UnRegisterEvent(EventSystemManager* events, LocalMessageName name, const HandleEvent& handle) {
    if (events) events->UnRegisterEvent(Int(name), handle);
  }
  // Takes the payload by value and moves it into the queue, because the handlers run at a later
  // drain; DispatchNow can take a reference, as its handlers finish before it returns.
  static void Dispatch(EventSystemManager* events, LocalMessageName name, std::any eventObject = {}) {
    if (events) events->Dispatch(Int(name), std::move(eventObject));
  }
  static void DispatchNow(EventSystemManager* events, LocalMessageName name, const std::any& eventObject = {}) {
    if (events) events->DispatchNow(Int(name), eventObject);
  }

  // Null can mean no manager, no module under the name or a module of another class, so callers
  // have to test the result. DataName::LanguageDataModule, for one, has no module behind it. The
  // const covers the manager alone: the module returned can be changed.
  template <class T>
  static T* GetDataModule(const DataModuleManager* datas, DataName name) {
    return datas ? datas->GetDataModule<T>(Int(name)) : nullptr;
  }

  template <class T>
  static T* GetViewModule(const ViewModuleManager* views, ViewName name) {
    return views ? views->GetViewModule<T>(Int(name)) : nullptr;
  }
  static void OpenView(ViewModuleManager* views, ViewName name, const std::any& data, UILayers layer) {
    if (views) views->OpenView(Int(name), data, layer);
  }
  static void CloseView(ViewModuleManager* views, ViewName name) {
    if (views) views->CloseView(Int(name));
  }
  static bool IsOpened(const ViewModuleManager* views, ViewName name) { return views && views->IsOpened(Int(name)); }

  static void ActiveState(StateManager* states, StateName name) {
    if (states) states->ActiveState(Int(name));
  }
  template <class T>
  static T* GetState(const StateManager* states, StateName name) {
    return states ? states->GetState<T>(Int(name)) : nullptr;
  }

  static void PlaySound(SoundManager* sounds, SoundName name, std::shared_ptr<engine::AudioClip> clip) {
    if (sounds) sounds->PlaySound(Int(name), std::move(clip));
  }
  static void StopSound(SoundManager* sounds, SoundName name) {
    if (sounds) sounds->StopSound(Int(name));
  }
  static SourceAgent* GetSourceAgent(SoundManager* sounds, SoundName name) {
    return sounds ? sounds->GetSourceAgent(Int(name)) : nullptr;
  }

 private:
  // A scoped enum doesn't convert to int by itself, so the cast is spelled out once here for all
  // the name enums. DataName::LevelDataModule, for example, becomes 2.
  template <class E>
  static constexpr int Int(E name) {
    return static_cast<int>(name);
  }
};
