#pragma once

#include <memory>
#include <utility>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "framework/IViewModule.h"

// The screen manager's record of one registered screen.
class ViewModuleData {
 public:
  explicit ViewModuleData(std::shared_ptr<IViewModule> viewModule, engine::GameObject* gameObject = nullptr)
      : m_gameObject(gameObject), m_viewModule(std::move(viewModule)) {}

  // The screen's root; empty until the first opening (or once the object is destroyed).
  engine::Ref<engine::GameObject> m_gameObject;
  std::shared_ptr<IViewModule> m_viewModule;
  bool m_isOpened = false;
};
