#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/IDataModule.h"
#include "framework/IViewModule.h"
#include "framework/State.h"

// What the application root registers at start-up, handed over by the game (the framework knows
// no screen or state of its own choosing): makers of the data modules, screens and states, each
// list in registration order, which for the screens is also their tick order. Makers rather than
// objects, so that every start-up (a new boot scene, a restarted engine) gets objects with their
// own defaults.
class AppRegistry {
 public:
  using DataModuleMaker = std::function<std::shared_ptr<IDataModule>()>;
  using ViewModuleMaker = std::function<std::shared_ptr<IViewModule>()>;
  using StateMaker = std::function<std::shared_ptr<State>()>;

  template <class T>
  AppRegistry& AddDataModule() {
    m_dataModules.push_back([] { return std::make_shared<T>(); });
    return *this;
  }
  template <class T>
  AppRegistry& AddViewModule() {
    m_viewModules.push_back([] { return std::make_shared<T>(); });
    return *this;
  }
  template <class T>
  AppRegistry& AddState() {
    m_states.push_back([] { return std::make_shared<T>(); });
    return *this;
  }

  const std::vector<DataModuleMaker>& DataModules() const { return m_dataModules; }
  const std::vector<ViewModuleMaker>& ViewModules() const { return m_viewModules; }
  const std::vector<StateMaker>& States() const { return m_states; }

 private:
  std::vector<DataModuleMaker> m_dataModules;
  std::vector<ViewModuleMaker> m_viewModules;
  std::vector<StateMaker> m_states;
};
