#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenScale.h"
#include "framework/IViewModule.h"
#include "framework/ViewName.h"

// The match screen: creates the race's riders and lists them as name plates, the player's at once
// in its colours with a marker, the opponents' names popping in at random moments; after
// m_duration of unscaled time it opens the race HUD and closes itself.
class MatchViewModule final : public IViewModule {
 public:
  // One name plate: an image widget on the plate, "Text" (text and scale tween) and "Point".
  class Node {
   public:
    explicit Node(engine::GameObject& obj);
    void SetActive(bool active) { m_obj->SetActive(active); }
    void SetIsPlayer(bool isPlayer) { if (m_pointObj) m_pointObj->SetActive(isPlayer); }
    void SetName(const std::string& name, const engine::Color& color);
    void SetBackgroundColor(const engine::Color& color) { if (m_background) m_background->SetColor(color); }
    void SetDelayForTweenScaleData(float delay) { if (m_tweenScale) m_tweenScale->SetDelay(delay); }
    void ResetToBeginningForTweenScale() { if (m_tweenScale) m_tweenScale->ResetToBeginning(); }
    void SetSampleForTweenScale(float factor, bool isFinished) { if (m_tweenScale) m_tweenScale->Sample(factor, isFinished); }
    void PlayTweenScale() { if (m_tweenScale) m_tweenScale->PlayForward(); }
    // Freezes the current scale.
    void StopTweenScale() { if (m_tweenScale) m_tweenScale->SetEnabled(false); }

   private:
    engine::Ref<engine::GameObject> m_obj;
    engine::Ref<engine::Image> m_background;
    engine::Ref<engine::Text> m_name;
    engine::Ref<engine::TweenScale> m_tweenScale;
    engine::Ref<engine::GameObject> m_pointObj;
  };

  int GetName() const override { return static_cast<int>(ViewName::MatchViewModule); }
  engine::GameObject* OnCreate() override;
  // Creates the field of riders and fills the plates.
  void OnOpen(const std::any& data) override;
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  void OnClose() override {}
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

 private:
  engine::Ref<engine::GameObject> m_gameObject;
  engine::Ref<engine::GameObject> m_gridObj;
  float m_duration = 2.0f;  // seconds on screen before the race HUD opens
  float m_time = 0.0f;      // unscaled seconds since opening
  engine::Color m_otherBackgroundColor{0.62f, 0.62f, 0.62f, 0.8f};
};
