/*
 * Shows who will race, then hands over to the race HUD. OnOpen creates the riders, reads them back
 * through RaceField and pairs them by index with the grid's children, wrapping each child in a
 * temporary Node. OnUpdate counts unscaled time from that opening and switches screens once
 * m_duration is reached, so stopped game time does not hold it up.
 */
#include "screens/MatchViewModule.h"

#include "engine/app/Engine.h"
#include "engine/app/FrameRenderer.h"
#include "engine/log/Log.h"
#include "engine/random/SystemRandom.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "framework/ViewTools.h"
#include "riders/BaseCharacter.h"
#include "screens/RaceField.h"

namespace {

template <class T>
T* ComponentAt(engine::GameObject* object) {
  return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace

// The text and its scale tween sit on the same child. A missing part stays null and its setters do
// nothing.
MatchViewModule::Node::Node(engine::GameObject& obj)
    : m_obj(&obj),
      m_background(obj.GetComponent<engine::Image>()),
      m_name(ComponentAt<engine::Text>(obj.FindChild("Text"))),
      m_tweenScale(ComponentAt<engine::TweenScale>(obj.FindChild("Text"))),
      m_pointObj(obj.FindChild("Point")) {}

void MatchViewModule::Node::SetName(const std::string& name, const engine::Color& color) {
  if (!m_name) return;
  m_name->SetText(name);
  m_name->SetColor(color);
}

engine::GameObject* MatchViewModule::OnCreate() {
  UIPool* pool = GameApp::UI() ? GameApp::UI()->Pool() : nullptr;
  m_gameObject = pool ? pool->m_matchUI.Get() : nullptr;
  const auto objects = ViewTools::CollectAllGameObjects(m_gameObject.Get());
  auto grid = objects.find("grid");
  m_gridObj = grid != objects.end() ? grid->second : nullptr;
  if (!m_gridObj) engine::Log::Error("MatchViewModule: the screen has no object \"grid\"");
  return m_gameObject.Get();
}

void MatchViewModule::OnOpen(const std::any&) {
  m_time = 0.0f;
  // Has to come before the two reads below, which would otherwise return the field as it was
  // before this opening.
  RaceField::CreateCharacters();
  const std::vector<BaseCharacter*> riders = RaceField::AllCharacters();
  const BaseCharacter* player = RaceField::Player();
  // The names' glyphs now, while the plates pop in, rather than mid-race when a name first
  // reaches the board (Greek, Cyrillic, CJK and accented names are beyond the atlases' ASCII).
  if (engine::FrameRenderer* renderer = engine::Engine::HasCurrent() ? engine::Engine::Current().GetRenderer() : nullptr)
    for (const BaseCharacter* rider : riders)
      if (rider) renderer->PrepareText(rider->m_data.m_name);
  std::vector<Node> nodes;
  if (m_gridObj)
    for (const auto& child : m_gridObj->Children()) nodes.emplace_back(*child);
  engine::SystemRandom random;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    Node& node = nodes[i];
    // Plates without a rider are hidden; riders beyond the last plate are not shown.
    if (i >= riders.size() || !riders[i]) {
      node.SetActive(false);
      continue;
    }
    const BaseCharacter& rider = *riders[i];
    const engine::Color color = RaceField::UiColor(rider);
    node.SetActive(true);
    // Compared by address, so riders with the same name stay distinct and a null player matches
    // nobody.
    if (&rider == player) {
      node.SetIsPlayer(true);
      node.SetName(rider.m_data.m_name, {1.0f, 1.0f, 1.0f, 1.0f});
      node.SetBackgroundColor(color);
      // The player's name stands at full size from the first frame.
      node.SetSampleForTweenScale(1.0f, true);
      node.StopTweenScale();
    } else {
      const int r = random.Next(0, 8);
      // The delay is r eighths of the duration less half a second: r = 4 gives 4 * 0.125 * 1.5 =
      // 0.75 s. Even r = 8 would give 1.5 s, which leaves half a second before the screen changes
      // at 2 s.
      node.SetDelayForTweenScaleData(i == 0 ? 0.0f : static_cast<float>(r) * 0.125f * (m_duration - 0.5f));
      node.SetName(rider.m_data.m_name, color);
      node.SetBackgroundColor(m_otherBackgroundColor);
      node.ResetToBeginningForTweenScale();
      node.PlayTweenScale();
      node.SetIsPlayer(false);
    }
  }
}

void MatchViewModule::OnUpdate(float, float unscaledDeltaTime) {
  m_time += unscaledDeltaTime;
  if (m_time < m_duration) return;
  FrameworkExpand::OpenView(GameApp::UI(), ViewName::LevelViewModule, {}, UILayers::First);
  FrameworkExpand::CloseView(GameApp::UI(), ViewName::MatchViewModule);
}
