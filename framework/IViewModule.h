#pragma once

#include <any>

namespace engine {
class GameObject;
}
class EventSystemManager;

// A screen. The screen manager calls OnCreate at the first opening (to get the root object),
// OnOpen then RegisterEvents at every opening, OnUpdate every frame while open, and
// UnRegisterEvents then OnClose at every closing, also of a screen that was never opened.
class IViewModule {
 public:
  virtual ~IViewModule() = default;

  virtual int GetName() const = 0;
  // Fetches the screen's root from the UI pool and its widgets from the root's tree.
  virtual engine::GameObject* OnCreate() = 0;
  // `data` is the opener's value, passed through unchanged.
  virtual void OnOpen(const std::any& data) = 0;
  virtual void OnUpdate(float deltaTime, float unscaledDeltaTime) = 0;
  virtual void OnClose() = 0;
  // `manager` may be null when the screen manager has no bus.
  virtual void RegisterEvents(EventSystemManager* manager) = 0;
  virtual void UnRegisterEvents(EventSystemManager* manager) = 0;
};
