/*
 * Turns per-frame polling into one result per race. Each call first follows the controller's state
 * to time the run, then looks for a result screen that was closed at the previous call. The timing
 * has to come first, because the result copies the stored seconds.
 */
#include "app/autoplay/RaceResultWatcher.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "race/GameController.h"
#include "riders/BaseCharacter.h"
#include "screens/RaceField.h"

std::optional<RaceResult> RaceResultWatcher::Observe() {
  if (const GameController* controller = GameController::TheController()) {
    const GameState state = controller->GetState();
    if (state == GameState::Run && m_lastState != GameState::Run) m_startTime = engine::Time::GameTime();
    // Only the step out of Run sets the time: Run first seen at 12.0 and Win at 53.35 give 41.35
    // s.
    if ((state == GameState::Win || state == GameState::Fail) && m_lastState == GameState::Run)
      m_seconds = static_cast<float>(engine::Time::GameTime() - m_startTime);
    m_lastState = state;
  }
  const bool win = FrameworkExpand::IsOpened(GameApp::UI(), ViewName::WinViewModule);
  const bool fail = FrameworkExpand::IsOpened(GameApp::UI(), ViewName::FailViewModule);
  // True only on the opening edge, so a screen that stays open for many frames counts one race.
  const bool opened = (win || fail) && !m_resultOpen;
  m_resultOpen = win || fail;
  if (!opened) return std::nullopt;
  ++m_races;
  return Collect(win);
}

RaceResult RaceResultWatcher::Collect(bool win) const {
  RaceResult result;
  result.race = m_races;
  result.seconds = m_seconds;
  result.screen = win ? "win" : "fail";
  if (win)
    if (const UIPool* pool = GameApp::UI()->Pool(); pool && pool->m_winUI.Get())
      if (const engine::GameObject* title = pool->m_winUI.Get()->Find("Title"))
        if (const auto* text = title->GetComponent<engine::Text>()) result.title = text->GetText();
  // The order the win screen lists: by the roster's last ranking, ties in roster order.
  std::vector<BaseCharacter*> riders = RaceField::AllCharacters();
  // The comparison below dereferences both riders, so empty roster entries must go first.
  std::erase(riders, nullptr);
  std::stable_sort(riders.begin(), riders.end(),
                   [](const BaseCharacter* a, const BaseCharacter* b) { return a->GetRanking() < b->GetRanking(); });
  result.riders = static_cast<int>(riders.size());
  for (const BaseCharacter* rider : riders) result.ranking.push_back(rider->m_data.m_name);
  // Without a player the place stays 0.
  if (const BaseCharacter* player = RaceField::Player()) result.place = player->GetRanking();
  return result;
}
