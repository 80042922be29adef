#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "framework/EventSystemManager.h"
#include "framework/UILayers.h"
#include "framework/UIPool.h"
#include "framework/ViewModuleData.h"

// The screens by name: opens them on a layer root, ticks the open ones, closes them.
class ViewModuleManager final : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override;

  UIPool* Pool() const { return m_uiPool.Get(); }

  // Stores the record under its screen's GetName, replacing any record there (in its place in
  // the order); a null record or screen is ignored.
  void RegisterViewModule(std::shared_ptr<ViewModuleData> viewModuleData);
  void UnRegisterViewModule(const ViewModuleData* viewModuleData);

  // The screen under `viewName` as a T; nullptr when there is none, and nullptr with an error
  // line when the screen is of another class.
  template <class T>
  T* GetViewModule(int viewName) const {
    const ViewModuleData* record = Find(viewName);
    if (!record) return nullptr;
    T* typed = dynamic_cast<T*>(record->m_viewModule.get());
    if (!typed) engine::Log::Error("GetViewModule: the screen " + std::to_string(viewName) + " is of another class");
    return typed;
  }

  // Creates the screen's root at the first opening, places it in front on the layer root,
  // then OnOpen and RegisterEvents. Opening an open screen runs all that again.
  void OpenView(int viewName, const std::any& data, UILayers layer);
  // UnRegisterEvents, OnClose, root deactivated; also for a screen that is already closed.
  void CloseView(int viewName);
  void CloseAllView();
  bool IsOpened(int viewName) const;
  // The layer root, or nullptr for a layer outside the scene's array or an empty entry.
  engine::GameObject* GetGameObjectByUILayers(UILayers uilayer) const;
  // Ticks the open screens in registration order; a screen opened meanwhile by one earlier in
  // the order is ticked in the same pass.
  void OnUpdate(float deltaTime, float unscaledDeltaTime);

  EventSystemManager* GetEventSystemManager() const { return m_eventSystemManager.Get(); }
  void SetEventSystemManager(EventSystemManager* manager) { m_eventSystemManager = manager; }
  void SetPool(UIPool* pool) { m_uiPool = pool; }
  void SetLayerObjects(std::vector<engine::Ref<engine::GameObject>> layers) { m_layerObjects = std::move(layers); }

 private:
  ViewModuleData* Find(int viewName) const;

  // In the order in which the names were first registered.
  std::vector<std::shared_ptr<ViewModuleData>> m_viewModuleDatas;
  engine::Ref<UIPool> m_uiPool;
  engine::Ref<EventSystemManager> m_eventSystemManager;
  std::vector<engine::Ref<engine::GameObject>> m_layerObjects;  // by UILayers
};
