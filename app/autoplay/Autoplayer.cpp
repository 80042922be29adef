/*
 * Plays the game through its screens by adding input to the frames it is given. Fill is a state
 * machine that does one phase's work per call: tap the login screen, release, wait for the start,
 * ride, wait for the result, then tap on, which leads back to the release. Enter stamps the start
 * of a phase so that waiting can time out. On the way it checks that the match screen, the HUD and
 * the countdown were seen before the race ran. The first failure is kept and ends all further
 * input.
 */
#include "app/autoplay/Autoplayer.h"

#include <utility>
#include <vector>

#include "app/simulate/RaceAutopilot.h"
#include "app/simulate/RaceSimulation.h"
#include "engine/log/Log.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "race/GameController.h"
#include "race/RoleController.h"
#include "riders/BaseNpcCharacter.h"
#include "riders/BasePlayerCharacter.h"

namespace {

// Real seconds a screen may take to come up (the boot loads the race scene meanwhile).
constexpr double kScreenWaitSeconds = 60.0;
// A person reads the result for a moment before tapping on.
constexpr double kResultLookSeconds = 1.0;
// Game seconds after which a race that neither finished nor failed counts as stuck.
constexpr double kLongestRaceSeconds = 600.0;

bool Opened(ViewName screen) { return FrameworkExpand::IsOpened(GameApp::UI(), screen); }

// Null for a screen without a root here, and while the UI or its pool does not exist;
// PressTapToPlay reads null as "not ready yet".
engine::GameObject* ScreenRoot(ViewName screen) {
  const UIPool* pool = GameApp::UI() ? GameApp::UI()->Pool() : nullptr;
  if (!pool) return nullptr;
  switch (screen) {
    case ViewName::LoginViewModule: return pool->m_loginUI.Get();
    case ViewName::WinViewModule: return pool->m_winUI.Get();
    case ViewName::FailViewModule: return pool->m_failUI.Get();
    default: return nullptr;
  }
}

const char* ScreenWord(ViewName screen) {
  switch (screen) {
    case ViewName::LoginViewModule: return "login";
    case ViewName::WinViewModule: return "win";
    default: return "fail";
  }
}

}  // namespace

Autoplayer::Autoplayer(std::uint64_t seed) : m_seed(seed) {}

Autoplayer::~Autoplayer() = default;

// Unscaled time keeps the waiting limits in real seconds, whatever the game's time scale.
void Autoplayer::Enter(Phase phase) {
  m_phase = phase;
  m_phaseStart = engine::Time::UnscaledTime();
}

void Autoplayer::Fail(std::string why) {
  // Races count from 0 inside and from 1 in the message. Once this text is set, Fill returns at
  // once on later calls.
  m_failure = "autoplay, race " + std::to_string(m_race + 1) + ": " + std::move(why);
  engine::Log::Error(m_failure);
}

// True only when a press was added to this frame. False means the button cannot be tapped yet, and
// the caller tries again on its next call until its time runs out.
bool Autoplayer::PressTapToPlay(ViewName screen, engine::FrameInput& frame) {
  if (!Opened(screen) || Opened(ViewName::LoadingViewModule)) return false;  // the curtain first
  engine::GameObject* root = ScreenRoot(screen);
  engine::GameObject* object = root ? root->Find("TapToPlay") : nullptr;
  if (!object || !object->ActiveInHierarchy()) return false;
  auto* button = object->GetComponent<engine::Button>();
  const auto* rect = object->GetComponent<engine::RectWidget>();
  if (!button || !rect) return false;
  // Where the button is drawn on this frame's screen; tapped only once nothing lies over it there.
  const glm::vec2 at = rect->ScreenRect(frame.screenWidth, frame.screenHeight).Center();
  if (engine::UiInput::HitTest(engine::World::Current(), at, frame.screenWidth, frame.screenHeight).button != button)
    return false;
  frame.pointerEvents.push_back({engine::PointerEvent::Kind::Press, at});
  // The release on the next call must fall on the same point.
  m_tapAt = at;
  // Kept so that WaitForStart can explain a tap that led nowhere.
  m_tapped = button;
  engine::Log::Debug(std::string("autoplay: tapping the ") + ScreenWord(screen) + " screen's TapToPlay");
  return true;
}

void Autoplayer::WatchCountdown() {
  const UIPool* pool = GameApp::UI()->Pool();
  const engine::GameObject* hud = pool ? pool->m_levelUI.Get() : nullptr;
  const engine::GameObject* time = hud ? hud->Find("GameStartButton/Time") : nullptr;
  const auto* text = time && time->ActiveInHierarchy() ? time->GetComponent<engine::Text>() : nullptr;
  if (!text) return;
  // The digits in the order they showed: "3 2 1 0".
  const std::string& shown = text->GetText();
  // Only the last word is compared, so a digit shown over many frames is added once: "3 2" stays
  // while "2" shows and becomes "3 2 1" after it. Without a space rfind gives npos, and npos + 1
  // wraps to 0, so the whole text is compared.
  if (m_countdown.empty() || m_countdown.substr(m_countdown.rfind(' ') + 1) != shown)
    m_countdown += (m_countdown.empty() ? "" : " ") + shown;
}

void Autoplayer::StartRiding() {
  // The controller cannot be null here: Fill calls this only after finding it in the Run state.
  RoleController* roles = GameController::TheController()->GetRoleController();
  BasePlayerCharacter* player = roles ? roles->m_player.Get() : nullptr;
  if (!player) return Fail("the race started without a player rider");
  std::vector<BaseNpcCharacter*> npcs;
  for (const auto& ref : roles->m_npcs)
    if (BaseNpcCharacter* npc = ref.Get()) npcs.push_back(npc);
  // Each race its own line of play, the same for the same seed.
  m_autopilot = std::make_unique<RaceAutopilot>(RaceSimulation::RaceSeed(m_seed, m_race) ^ 0xA5A5A5A5u);
  m_autopilot->Survey(player, npcs);
  // The ride is limited in game time, unlike the screens, which are limited in real time.
  m_rideStart = engine::Time::GameTime();
  Enter(Phase::Ride);
}

void Autoplayer::Fill(engine::FrameInput& frame) {
  if (!m_failure.empty()) return;
  const double now = engine::Time::UnscaledTime();
  const double waited = now - m_phaseStart;
  const GameController* controller = GameController::TheController();
  const bool running = controller && controller->GetState() == GameState::Run;
  switch (m_phase) {
    case Phase::WaitForLogin:
      if (PressTapToPlay(ViewName::LoginViewModule, frame)) Enter(Phase::ReleaseTap);
      else if (waited > kScreenWaitSeconds) Fail("the login screen's TapToPlay never came up to be tapped");
      return;
    // The release comes one call after the press, so the two land in different frames.
    case Phase::ReleaseTap:
      frame.pointerEvents.push_back({engine::PointerEvent::Kind::Release, m_tapAt});
      // Cleared for each race; otherwise the match screen and countdown of the last race would
      // vouch for the next one.
      m_sawMatch = m_sawHud = false;
      m_countdown.clear();
      Enter(Phase::WaitForStart);
      return;
    case Phase::WaitForStart:
      if (Opened(ViewName::MatchViewModule)) m_sawMatch = true;
      if (Opened(ViewName::LevelViewModule)) {
        // The match screen is noted just above, so it may open in the same frame as the HUD, but
        // not later.
        if (!m_sawMatch) return Fail("the race HUD opened without the match screen before it");
        m_sawHud = true;
        WatchCountdown();
      }
      // Tested after the screens have been noted, so a HUD and digit first seen on this very call
      // still count.
      if (running) {
        if (!m_sawHud || m_countdown.empty()) return Fail("the race started without the HUD's countdown");
        engine::Log::Debug("autoplay: countdown " + m_countdown);
        return StartRiding();
      }
      if (waited > kScreenWaitSeconds) {
        // Null if the button has gone since the tap; the message then leaves out the hint about
        // listeners.
        engine::Button* tapped = m_tapped.Get();
        Fail(m_sawMatch ? "the race never started after the match screen"
                        : std::string("the tap on TapToPlay opened no match screen") +
                              (tapped && tapped->OnClick().ListenerCount() == 0 ? " (the button has no listener)" : ""));
      }
      return;
    case Phase::Ride:
      if (running) {
        m_autopilot->Fill(frame);
        if (engine::Time::GameTime() - m_rideStart > kLongestRaceSeconds)
          Fail("the race neither finished nor failed within " + std::to_string(static_cast<int>(kLongestRaceSeconds)) +
               " s of game time");
        return;
      }
      // The race has left the Run state: Lift takes the place of Fill for this one call, before a
      // result screen can be tapped.
      m_autopilot->Lift(frame);
      m_resultSeenAt.reset();
      Enter(Phase::WaitForResult);
      return;
    case Phase::WaitForResult: {
      const bool win = Opened(ViewName::WinViewModule);
      if (!win && !Opened(ViewName::FailViewModule)) {
        if (waited > kScreenWaitSeconds) Fail("no result screen opened after the race ended");
        return;
      }
      // Stamped at the first sight of a result, so the look time does not include the wait for the
      // screen. A screen that opens 5 s after the race is tapped from 6 s on.
      if (!m_resultSeenAt) m_resultSeenAt = now;
      if (now - *m_resultSeenAt >= kResultLookSeconds &&
          PressTapToPlay(win ? ViewName::WinViewModule : ViewName::FailViewModule, frame)) {
        // Counted only once the tap is out, so a failure on the result screen still names the race
        // just ridden. The new number also gives the next race's autopilot its seed.
        ++m_race;
        Enter(Phase::ReleaseTap);
      } else if (now - *m_resultSeenAt > kScreenWaitSeconds) {
        Fail("the result screen's TapToPlay never came up to be tapped");
      }
      return;
    }
  }
}
