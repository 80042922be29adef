#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/IViewModule.h"
#include "framework/ViewName.h"

class BaseCharacter;

// The race HUD: a countdown from 3 in unscaled time that then sends the start message, and from
// then on a live board of the three leaders with a fourth row for the player outside them.
class LevelViewModule final : public IViewModule {
 public:
  // One row of the board, its parts found by path below the row object.
  class Node {
   public:
    static constexpr std::size_t kNameBytes = 64;
    explicit Node(engine::GameObject& obj);
    void SetActive(bool active) { m_obj->SetActive(active); }
    // Both the row's and the marker's background.
    void SetBackgroundColor(const engine::Color& color);
    void SetName(const std::string& name) { if (m_name) m_name->SetText(name); }
    void SetIsPlayer(bool isPlayer) { if (m_point) m_point->SetActive(isPlayer); }
    void SetRanking(const std::string& ranking) { if (m_ranking) m_ranking->SetText(ranking); }
    engine::GameObject* Object() const { return m_obj.Get(); }

   private:
    engine::Ref<engine::GameObject> m_obj;
    engine::Ref<engine::Image> m_background;
    engine::Ref<engine::GameObject> m_point;
    engine::Ref<engine::Image> m_pointImage;
    engine::Ref<engine::Text> m_name;
    engine::Ref<engine::Text> m_ranking;
  };

  int GetName() const override { return static_cast<int>(ViewName::LevelViewModule); }
  engine::GameObject* OnCreate() override;
  // Starts a fresh countdown and rebuilds the rows.
  void OnOpen(const std::any& data) override;
  // The countdown (unscaled seconds), then the board in the same frame once it has ended.
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  void OnClose() override {}
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

  // Called when the countdown ends; no tap reaches it.
  void OnClickGameStartButton();

  bool IsCountdown() const { return m_isCountdown; }
  const std::vector<Node>& Nodes() const { return m_nodes; }

 private:
  void UpdateCountdown(float unscaledDeltaTime);
  void UpdateBoard();

  engine::Ref<engine::GameObject> m_gameObject;
  engine::Ref<engine::Button> m_gameStartBt;
  engine::Ref<engine::Text> m_rankingTxt;
  engine::Ref<engine::Text> m_velocityTxt;
  engine::Ref<engine::Text> m_countdownTxt;
  float m_countdownDuration = 3.0f;  // seconds
  float m_countdownTime = 0.0f;      // unscaled seconds counted so far
  bool m_isCountdown = true;
  long m_countdownShown = 0;         // the number on screen, so that each new one ticks once
  engine::Ref<engine::GameObject> m_gridObj;
  std::vector<Node> m_nodes;
  std::vector<BaseCharacter*> m_byRanking;  // UpdateBoard's list, kept so that the board allocates nothing per frame
};
