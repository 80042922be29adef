/*
 * Drives each screen through a record found by name. Opening fetches the root if there is none,
 * places it on a layer and then calls the screen; closing only hides the root, so the next opening
 * reuses it. The record's open flag decides which screens are ticked. Screens may call back into
 * the manager, so the loops go by index.
 */
#include "framework/ViewModuleManager.h"

#include <algorithm>

#include "engine/serialize/FieldVisitor.h"
#include "engine/ui/RectWidget.h"

void ViewModuleManager::Describe(engine::FieldVisitor& v) {
  v("m_uiPool", m_uiPool);
  v("m_eventSystemManager", m_eventSystemManager);
  v("m_layerObjects", m_layerObjects);
}

ViewModuleData* ViewModuleManager::Find(int viewName) const {
  // RegisterViewModule admits no null record or screen, hence no check here.
  for (const auto& record : m_viewModuleDatas)
    if (record->m_viewModule->GetName() == viewName) return record.get();
  return nullptr;
}

void ViewModuleManager::RegisterViewModule(std::shared_ptr<ViewModuleData> viewModuleData) {
  if (!viewModuleData || !viewModuleData->m_viewModule) return;
  const int name = viewModuleData->m_viewModule->GetName();
  for (auto& record : m_viewModuleDatas) {
    if (record->m_viewModule->GetName() == name) {
      // Root and open flag now come from the new record; the old screen gets no OnClose from this.
      record = std::move(viewModuleData);
      return;
    }
  }
  m_viewModuleDatas.push_back(std::move(viewModuleData));
}

void ViewModuleManager::UnRegisterViewModule(const ViewModuleData* viewModuleData) {
  if (!viewModuleData || !viewModuleData->m_viewModule) return;
  const int name = viewModuleData->m_viewModule->GetName();
  // Compares a copied name, because erasing may destroy the very record the argument points to.
  std::erase_if(m_viewModuleDatas, [name](const auto& record) { return record->m_viewModule->GetName() == name; });
}

void ViewModuleManager::OpenView(int viewName, const std::any& data, UILayers layer) {
  ViewModuleData* record = Find(viewName);
  if (!record) {
    engine::Log::Error("OpenView: the screen " + std::to_string(viewName) + " is not registered");
    return;
  }
  // Keeps the screen alive should its record be replaced while it opens.
  const std::shared_ptr<IViewModule> screen = record->m_viewModule;
  // Runs again if the root was destroyed since. It comes before the layer check, so a root made
  // for a missing layer is kept for the next try.
  if (!record->m_gameObject) record->m_gameObject = screen->OnCreate();
  engine::GameObject* layerRoot = GetGameObjectByUILayers(layer);
  if (!layerRoot) {
    engine::Log::Error("layer gameObject is null");
    return;
  }
  engine::GameObject* root = record->m_gameObject.Get();
  if (!root) {
    engine::Log::Error("OpenView: the screen " + std::to_string(viewName) + " has no root object");
    return;
  }
  engine::Transform& transform = root->GetTransform();
  transform.SetParent(&layerRoot->GetTransform(), false);
  if (auto* rect = root->GetComponent<engine::RectWidget>()) rect->SetSizeDelta({0.0f, 0.0f});
  transform.SetLocalScale({1.0f, 1.0f, 1.0f});
  transform.SetLocalPosition({0.0f, 0.0f, 0.0f});
  // glm::quat takes w first, so this is the identity rotation.
  transform.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  root->SetActive(true);
  // Counted after SetParent, so the root is included: among 3 children it moves to index 2.
  transform.SetSiblingIndex(layerRoot->GetTransform().ChildCount() - 1);  // drawn over its siblings
  screen->OnOpen(data);
  screen->RegisterEvents(m_eventSystemManager.Get());
  record->m_isOpened = true;
}

void ViewModuleManager::CloseView(int viewName) {
  ViewModuleData* record = Find(viewName);
  if (!record) return;
  const std::shared_ptr<IViewModule> screen = record->m_viewModule;
  screen->UnRegisterEvents(m_eventSystemManager.Get());
  screen->OnClose();
  if (engine::GameObject* root = record->m_gameObject.Get()) root->SetActive(false);
  record->m_isOpened = false;
}

void ViewModuleManager::CloseAllView() {
  // Visits closed screens too, and rereads the size each turn in case an OnClose changes the list.
  for (std::size_t i = 0; i < m_viewModuleDatas.size(); ++i) CloseView(m_viewModuleDatas[i]->m_viewModule->GetName());
}

bool ViewModuleManager::IsOpened(int viewName) const {
  const ViewModuleData* record = Find(viewName);
  return record && record->m_isOpened;
}

engine::GameObject* ViewModuleManager::GetGameObjectByUILayers(UILayers uilayer) const {
  const int index = static_cast<int>(uilayer);
  // With a single layer root, First (0) passes and Second (1) gives null.
  if (index < 0 || index >= static_cast<int>(m_layerObjects.size())) return nullptr;
  return m_layerObjects[static_cast<std::size_t>(index)].Get();
}

void ViewModuleManager::OnUpdate(float deltaTime, float unscaledDeltaTime) {
  for (std::size_t i = 0; i < m_viewModuleDatas.size(); ++i) {
    // Holds the record while its screen's OnUpdate may replace or unregister it.
    const std::shared_ptr<ViewModuleData> record = m_viewModuleDatas[i];
    if (record->m_viewModule && record->m_isOpened && record->m_gameObject)
      record->m_viewModule->OnUpdate(deltaTime, unscaledDeltaTime);
  }
}
