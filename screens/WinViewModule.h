#pragma once

#include <any>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenPosition.h"
#include "framework/IViewModule.h"
#include "framework/ViewName.h"

class BaseCharacter;

// The screen after a finish: a title ("Win" for places 1 to 3 of a won race, else "Fail"), the
// final order of all riders as plates that slide in, and a tap-to-play button that restarts.
class WinViewModule final : public IViewModule {
 public:
  // One plate: an image widget and a position tween on the plate, "Text", "Number" (the template's
  // place digits) and "Point".
  class Node {
   public:
    explicit Node(engine::GameObject& obj);
    void SetActive(bool active) { m_obj->SetActive(active); }
    void ResetToBeginningForTweenPosition() { if (m_tweenPosition) m_tweenPosition->ResetToBeginning(); }
    void PlayTweenPosition() { if (m_tweenPosition) m_tweenPosition->PlayForward(); }
    void SetIsPlayer(bool isPlayer) { if (m_pointObj) m_pointObj->SetActive(isPlayer); }
    void SetBackgroundColor(const engine::Color& color) { if (m_background) m_background->SetColor(color); }
    // The name, and both the name and the place digits in `color`.
    void SetName(const std::string& name, const engine::Color& color);

   private:
    engine::Ref<engine::GameObject> m_obj;
    engine::Ref<engine::Image> m_background;
    engine::Ref<engine::Text> m_name;
    engine::Ref<engine::Text> m_ranke;
    engine::Ref<engine::TweenPosition> m_tweenPosition;
    engine::Ref<engine::GameObject> m_pointObj;
  };

  int GetName() const override { return static_cast<int>(ViewName::WinViewModule); }
  engine::GameObject* OnCreate() override;
  // Decides the title, subscribes the button and fills the plates in ranking order.
  void OnOpen(const std::any& data) override;
  void OnUpdate(float, float) override {}
  void OnClose() override;
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

  bool IsWin() const { return m_isWin; }

 private:
  void Unsubscribe();
  void OnClickTapToPlayButton();

  engine::Ref<engine::GameObject> m_gameObject;
  engine::Ref<engine::Text> m_titleTxt;
  engine::Ref<engine::Button> m_tapToPlayButton;
  engine::Ref<engine::GameObject> m_gridObj;
  bool m_isWin = false;
  engine::Color m_otherBackgroundColor{0.62f, 0.62f, 0.62f, 0.8f};

  // The riders' sort key: their ranking.
  static int (*const ms_rankingKey)(const BaseCharacter& rider);
};
