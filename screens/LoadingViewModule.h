#pragma once

#include <any>
#include <functional>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ILoadingView.h"
#include "framework/IViewModule.h"
#include "framework/LoadingType.h"
#include "framework/ViewName.h"

// The loading curtain: an upper and a lower half ("Up" and "Down", image widgets) that meet in
// the middle (closed) or slide apart vertically (open), optionally fading. Opening the screen
// places the start pose of a motion; Play runs it, with a callback when it ends.
class LoadingViewModule final : public IViewModule, public ILoadingView {
 public:
  // Kept under the curtain's name too; the enumeration lives beside the screen names.
  using LoadingType = ::LoadingType;

  int GetName() const override { return static_cast<int>(ViewName::LoadingViewModule); }
  engine::GameObject* OnCreate() override;
  // `data` holds a LoadingType: Closed places the open pose, Opened the closed pose, Null leaves
  // the halves. Nothing moves until Play.
  void OnOpen(const std::any& data) override;
  // Advances the motion with the unscaled time, so the curtain moves while game time is stopped.
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  // Stops the motion; stored callbacks stay.
  void OnClose() override;
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

  // Starts the motion `type` and stores `finished` for its end (the other direction's callback
  // is left as it was). Null changes only the fading flag.
  void Play(LoadingType type, std::function<void()> finished, bool isFading) override;

  // The label ("Label", a text widget) shows the message in the error colour.
  void ShowError(const std::string& message) override;

  LoadingType CurrentLoadingType() const { return m_loadingType; }

 private:
  void Step(float unscaledDeltaTime, bool opening);

  engine::Ref<engine::GameObject> m_gameObject;
  engine::Ref<engine::Image> m_upObj;
  engine::Ref<engine::Image> m_downObj;
  engine::Ref<engine::Text> m_label;
  std::function<void()> m_openedAction;
  std::function<void()> m_closedAction;
  bool m_isFading = false;
  LoadingType m_loadingType = LoadingType::Null;
  float m_time = 0.0f;        // seconds into the current motion
  float m_duration = 0.5f;    // seconds of one motion
  float m_moveY = 700.0f;     // each half's distance from the centre when open, in local units
};
