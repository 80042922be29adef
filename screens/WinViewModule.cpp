/*
 * Shows the race's outcome and its riders ordered by ranking. OnOpen decides between Win and Fail,
 * subscribes the button, then sorts its own list of riders and fills the grid's children through
 * temporary Nodes. The click handler hands over to ResultRestart, and OnClose removes the
 * subscription. Rankings are read at opening only, so the list does not follow later changes.
 */
#include "screens/WinViewModule.h"

#include <algorithm>
#include <vector>

#include "engine/log/Log.h"
#include "framework/GameApp.h"
#include "framework/ViewTools.h"
#include "race/GameController.h"
#include "riders/BaseCharacter.h"
#include "screens/RaceField.h"
#include "screens/ResultRestart.h"

namespace {

using ClickHandler = engine::Delegate<void()>;

template <class T>
T* ComponentAt(engine::GameObject* object) {
  return object ? object->GetComponent<T>() : nullptr;
}

// Only a missing object is logged; a widget absent from an existing object becomes null in
// ComponentAt without a message.
engine::GameObject* ObjectOf(const std::unordered_map<std::string, engine::GameObject*>& objects,
                             const std::string& name) {
  auto found = objects.find(name);
  if (found == objects.end()) {
    engine::Log::Error("WinViewModule: the screen has no object \"" + name + "\"");
    return nullptr;
  }
  return found->second;
}

}  // namespace

// A lambda without captures converts to a plain function pointer; the sort in OnOpen reads each
// rider's place through it, lowest value first.
int (*const WinViewModule::ms_rankingKey)(const BaseCharacter&) = [](const BaseCharacter& rider) {
  return rider.GetRanking();
};

WinViewModule::Node::Node(engine::GameObject& obj)
    : m_obj(&obj),
      m_background(obj.GetComponent<engine::Image>()),
      m_name(ComponentAt<engine::Text>(obj.FindChild("Text"))),
      m_ranke(ComponentAt<engine::Text>(obj.FindChild("Number"))),
      m_tweenPosition(obj.GetComponent<engine::TweenPosition>()),
      m_pointObj(obj.FindChild("Point")) {}

// The number takes the name's colour, but its text is left alone, so a plate keeps the number it
// already has.
void WinViewModule::Node::SetName(const std::string& name, const engine::Color& color) {
  if (m_name) {
    m_name->SetText(name);
    m_name->SetColor(color);
  }
  if (m_ranke) m_ranke->SetColor(color);
}

engine::GameObject* WinViewModule::OnCreate() {
  UIPool* pool = GameApp::UI() ? GameApp::UI()->Pool() : nullptr;
  m_gameObject = pool ? pool->m_winUI.Get() : nullptr;
  const auto objects = ViewTools::CollectAllGameObjects(m_gameObject.Get());
  m_titleTxt = ComponentAt<engine::Text>(ObjectOf(objects, "Title"));
  m_tapToPlayButton = ComponentAt<engine::Button>(ObjectOf(objects, "TapToPlay"));
  m_gridObj = ObjectOf(objects, "grid");
  return m_gameObject.Get();
}

void WinViewModule::OnOpen(const std::any&) {
  m_isWin = false;
  const BaseCharacter* player = RaceField::Player();
  const GameController* controller = GameController::TheController();
  // Both conditions must hold: ranking 3 in state Win shows Win, while ranking 4, or another
  // state, shows Fail.
  if (player && controller) m_isWin = player->GetRanking() <= 3 && controller->GetState() == GameState::Win;
  if (m_titleTxt) m_titleTxt->SetText(m_isWin ? "Win" : "Fail");

  // Removing first keeps a single listener if the screen is opened again without a close between.
  Unsubscribe();
  if (m_tapToPlayButton)
    m_tapToPlayButton->OnClick().AddListener(ClickHandler::Bind<&WinViewModule::OnClickTapToPlayButton>(this));

  std::vector<Node> nodes;
  if (m_gridObj)
    for (const auto& child : m_gridObj->Children()) nodes.emplace_back(*child);
  std::vector<BaseCharacter*> riders = RaceField::AllCharacters();
  // The comparison below dereferences its arguments, so nulls have to go before the sort.
  std::erase(riders, nullptr);
  // Equal rankings keep the roster's order: the player first, then creation order.
  std::stable_sort(riders.begin(), riders.end(),
                   [](const BaseCharacter* a, const BaseCharacter* b) { return ms_rankingKey(*a) < ms_rankingKey(*b); });
  // Plates follow the sorted order: rankings 2, 1, 2 with the player first give the rider ranked
  // 1, then the player, then the other 2.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    Node& node = nodes[i];
    if (i >= riders.size()) {
      node.SetActive(false);
      continue;
    }
    const BaseCharacter& rider = *riders[i];
    const engine::Color color = RaceField::UiColor(rider);
    node.SetActive(true);
    node.ResetToBeginningForTweenPosition();
    node.PlayTweenPosition();
    if (&rider == player) {
      node.SetIsPlayer(true);
      node.SetBackgroundColor(color);
      node.SetName(rider.m_data.m_name, {1.0f, 1.0f, 1.0f, 1.0f});
    } else {
      node.SetIsPlayer(false);
      node.SetBackgroundColor(m_otherBackgroundColor);
      node.SetName(rider.m_data.m_name, color);
    }
  }
}

void WinViewModule::OnClose() { Unsubscribe(); }

void WinViewModule::Unsubscribe() {
  if (m_tapToPlayButton)
    m_tapToPlayButton->OnClick().RemoveListener(ClickHandler::Bind<&WinViewModule::OnClickTapToPlayButton>(this));
}

void WinViewModule::OnClickTapToPlayButton() { ResultRestart::Run(ViewName::WinViewModule); }
