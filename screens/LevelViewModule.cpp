#include "screens/LevelViewModule.h"

#include <cmath>

#include "engine/log/Log.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "framework/LocalMessageName.h"
#include "framework/ViewTools.h"
#include "race/GameController.h"
#include "race/RaceCues.h"
#include "riders/BaseCharacter.h"
#include "screens/RaceField.h"

namespace {

engine::GameObject* ObjectOf(const std::unordered_map<std::string, engine::GameObject*>& objects,
                             const std::string& name) {
  auto found = objects.find(name);
  if (found == objects.end()) {
    engine::Log::Error("LevelViewModule: the screen has no object \"" + name + "\"");
    return nullptr;
  }
  return found->second;
}

template <class T>
T* WidgetOf(const std::unordered_map<std::string, engine::GameObject*>& objects, const std::string& name) {
  engine::GameObject* object = ObjectOf(objects, name);
  return object ? object->GetComponent<T>() : nullptr;
}

template <class T>
T* WidgetAt(engine::GameObject& row, std::string_view path) {
  engine::GameObject* object = row.Find(path);
  return object ? object->GetComponent<T>() : nullptr;
}

void SetActive(engine::Component* widget, bool active) {
  if (widget) widget->GetGameObject().SetActive(active);
}

}  // namespace

LevelViewModule::Node::Node(engine::GameObject& obj)
    : m_obj(&obj),
      m_background(WidgetAt<engine::Image>(obj, "background")),
      m_point(obj.Find("Point")),
      m_pointImage(WidgetAt<engine::Image>(obj, "Point/PointBackground")),
      m_name(WidgetAt<engine::Text>(obj, "Text")),
      m_ranking(WidgetAt<engine::Text>(obj, "Number")) {
  // The rows show one rider's name after another as places change: room for the longest (sixteen
  // characters of up to four bytes each, the computer riders' names fewer) up front.
  if (m_name) m_name->ReserveText(kNameBytes);
}

void LevelViewModule::Node::SetBackgroundColor(const engine::Color& color) {
  if (m_background) m_background->SetColor(color);
  if (m_pointImage) m_pointImage->SetColor(color);
}

engine::GameObject* LevelViewModule::OnCreate() {
  UIPool* pool = GameApp::UI() ? GameApp::UI()->Pool() : nullptr;
  m_gameObject = pool ? pool->m_levelUI.Get() : nullptr;
  const auto objects = ViewTools::CollectAllGameObjects(m_gameObject.Get());
  m_gameStartBt = WidgetOf<engine::Button>(objects, "GameStartButton");
  m_rankingTxt = WidgetOf<engine::Text>(objects, "ranking");
  m_velocityTxt = WidgetOf<engine::Text>(objects, "velocity");
  m_countdownTxt = WidgetOf<engine::Text>(objects, "Time");
  m_gridObj = ObjectOf(objects, "grid");
  return m_gameObject.Get();
}

void LevelViewModule::OnOpen(const std::any&) {
  SetActive(m_rankingTxt.Get(), false);
  SetActive(m_velocityTxt.Get(), false);
  SetActive(m_gameStartBt.Get(), true);
  m_countdownTime = 0.0f;
  if (m_countdownTxt) {
    SetActive(m_countdownTxt.Get(), true);
    m_countdownTxt->SetText(std::to_string(static_cast<int>(m_countdownDuration)));
  }
  m_isCountdown = true;
  m_countdownShown = static_cast<long>(m_countdownDuration);
  RaceCues::Send(RaceCue::CountdownTick);
  m_nodes.clear();
  if (m_gridObj) {
    for (const auto& child : m_gridObj->Children()) m_nodes.emplace_back(*child);
    m_gridObj->SetActive(false);
  }
}

void LevelViewModule::OnUpdate(float, float unscaledDeltaTime) {
  // The countdown runs on real time; while the window is away it holds, so no race starts unseen.
  if (const GameController* race = GameController::TheController(); race && race->IsPaused()) return;
  if (m_isCountdown) {
    UpdateCountdown(unscaledDeltaTime);
    if (m_isCountdown) return;
  }
  UpdateBoard();
}

void LevelViewModule::UpdateCountdown(float unscaledDeltaTime) {
  m_countdownTime += unscaledDeltaTime;
  // Halves go to the even neighbour (the default rounding mode): 2.5 s left reads "2", 0.5 s "0";
  // rounding halves away from zero would show "3" and "1" there.
  const long remaining = static_cast<long>(std::nearbyint(m_countdownDuration - m_countdownTime));
  if (m_countdownTxt) m_countdownTxt->SetText(std::to_string(remaining));
  // "0" shows for the last half second; it makes no tick of its own, the go follows it.
  if (remaining != m_countdownShown && remaining > 0) RaceCues::Send(RaceCue::CountdownTick);
  m_countdownShown = remaining;
  if (m_countdownTime >= m_countdownDuration) {
    RaceCues::Send(RaceCue::CountdownGo);
    SetActive(m_countdownTxt.Get(), false);
    OnClickGameStartButton();
    m_isCountdown = false;
  }
}

void LevelViewModule::OnClickGameStartButton() {
  SetActive(m_gameStartBt.Get(), false);
  FrameworkExpand::DispatchNow(GameApp::Event(), LocalMessageName::CC_CLICKGAMESTART_BUTTON);
  if (m_gridObj) m_gridObj->SetActive(true);
}

void LevelViewModule::UpdateBoard() {
  BaseCharacter* player = RaceField::Player();
  std::vector<BaseCharacter*>& byRanking = m_byRanking;
  RaceField::AllCharactersByRanking(byRanking);
  // The scene provides four rows and the roster three riders; a race without them shows what it can.
  if (!player || m_nodes.size() < 4) return;
  const int ranking = player->GetRanking();
  Node& own = m_nodes[3];
  if (ranking >= 4) {
    own.SetBackgroundColor(RaceField::UiColor(*player));
    own.SetName(player->m_data.m_name);
    own.SetIsPlayer(true);
    own.SetRanking(std::to_string(ranking));
    own.SetActive(true);
  } else {
    own.SetActive(false);
  }
  for (std::size_t i = 0; i < 3; ++i) {
    Node& row = m_nodes[i];
    if (i >= byRanking.size() || !byRanking[i]) {
      row.SetActive(false);
      continue;
    }
    const BaseCharacter& rider = *byRanking[i];
    row.SetBackgroundColor(RaceField::UiColor(rider));
    row.SetName(rider.m_data.m_name);
    row.SetIsPlayer(static_cast<int>(i) == ranking - 1);
    row.SetActive(true);
  }
}
