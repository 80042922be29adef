/*
 * Plays the race's sounds on three channels: music on background, stingers and countdown cues on
 * UI, riders' sounds on effect. The race controller's phase calls choose the music, while rider
 * events and the race cue message, subscribed in Start and dropped in OnDestroy, trigger the short
 * sounds. A stinger also sets a timer that OnUpdate runs down before it brings the menu music
 * back. During a pause no cue or effect starts and the timer stands still.
 */
#include "race/MusicController.h"

#include <glm/geometric.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/serialize/FieldVisitor.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "race/GameController.h"
#include "race/RoleController.h"
#include "riders/BasePlayerCharacter.h"
#include "riders/RiderEvents.h"

namespace {

engine::AudioSource* Channel(SoundName name) {
  SourceAgent* agent = FrameworkExpand::GetSourceAgent(GameApp::Sound(), name);
  return agent ? agent->m_audioSource.Get() : nullptr;
}

}  // namespace

void MusicController::Describe(engine::FieldVisitor& v) {
  v("m_menuMusic", m_menuMusic);
  v("m_raceMusic", m_raceMusic);
  v("m_finishSound", m_finishSound);
  v("m_failSound", m_failSound);
  v("m_countdownTickSound", m_countdownTickSound);
  v("m_countdownGoSound", m_countdownGoSound);
  v("m_jumpSound", m_jumpSound);
  v("m_speedBandSound", m_speedBandSound);
  v("m_crashSound", m_crashSound);
  v("m_bumpSound", m_bumpSound);
  v("m_parcelBurstSound", m_parcelBurstSound);
}

void MusicController::Start() {
  RiderEvents::Subscribe(*this);
  FrameworkExpand::RegisterEvent(GameApp::Event(), LocalMessageName::CC_RACE_CUE,
                                 HandleEvent::Bind<&MusicController::OnRaceCueHandler>(this));
}

void MusicController::OnDestroy() {
  RiderEvents::Unsubscribe(*this);
  FrameworkExpand::UnRegisterEvent(GameApp::Event(), LocalMessageName::CC_RACE_CUE,
                                   HandleEvent::Bind<&MusicController::OnRaceCueHandler>(this));
}

void MusicController::PlayMusic(const engine::AssetRef<engine::AudioClip>& clip) {
  // A negative value means that no return to the menu music is pending. It is set before the clip
  // test, so an unset clip still cancels the return and leaves the channel as it is.
  m_menuReturnIn = -1.0f;
  if (!clip) return;
  engine::AudioSource* background = Channel(SoundName::background);
  // The same loop carries on rather than starting over at every screen.
  if (background && background->GetClip() == clip.Get() && (background->IsPlaying() || background->IsPaused())) return;
  FrameworkExpand::PlaySound(GameApp::Sound(), SoundName::background, clip.Get());
}

void MusicController::PlayStinger(const engine::AssetRef<engine::AudioClip>& clip) {
  FrameworkExpand::StopSound(GameApp::Sound(), SoundName::background);
  // Rider sounds still playing would otherwise run on under the stinger.
  FrameworkExpand::StopSound(GameApp::Sound(), SoundName::effect);
  FrameworkExpand::PlaySound(GameApp::Sound(), SoundName::UI, clip.Get());
  // The wait covers the clip's own length plus the fixed pause, so a 3 second stinger is over
  // before the menu music starts; with no clip only the pause counts.
  m_menuReturnIn = static_cast<float>(clip ? clip->LengthSeconds() : 0.0) + kMenuReturnSeconds;
}

void MusicController::OnInit() {
  m_paused = false;
  PlayMusic(m_menuMusic);
}

void MusicController::OnReset() {
  // The channels must resume first: PlayMusic leaves a paused menu loop alone as already chosen,
  // so the loop would stay silent if the pause were lifted by nobody.
  if (m_paused) OnPause(false);
  PlayMusic(m_menuMusic);
}

void MusicController::OnUpdate(float, float unscaledDeltaTime) {
  // The pause test is needed because unscaled time runs on while the race controller holds the
  // game clock at 0.
  if (m_menuReturnIn < 0.0f || m_paused) return;
  m_menuReturnIn -= unscaledDeltaTime;
  if (m_menuReturnIn < 0.0f) PlayMusic(m_menuMusic);
}

void MusicController::OnStartGame() { PlayMusic(m_raceMusic); }

void MusicController::OnWin(WinType) { PlayStinger(m_finishSound); }

void MusicController::OnFail(FailType) { PlayStinger(m_failSound); }

void MusicController::OnPause(bool pause) {
  // Repeated calls with the same value stop here, so the channels are paused and resumed once per
  // change.
  if (pause == m_paused) return;
  m_paused = pause;
  SoundManager* sounds = GameApp::Sound();
  if (!sounds) return;
  for (SoundName channel : {SoundName::UI, SoundName::background, SoundName::effect}) {
    if (pause) sounds->PauseSound(static_cast<int>(channel));
    else sounds->UnPauseSound(static_cast<int>(channel));
  }
}

void MusicController::OnRaceCueHandler(int, const std::any& eventObject) {
  // The pointer form of any_cast gives null for a payload of another type instead of throwing.
  const RaceCue* cue = std::any_cast<RaceCue>(&eventObject);
  if (!cue || m_paused) return;
  switch (*cue) {
    case RaceCue::CountdownTick: FrameworkExpand::PlaySound(GameApp::Sound(), SoundName::UI, m_countdownTickSound.Get()); break;
    case RaceCue::CountdownGo: FrameworkExpand::PlaySound(GameApp::Sound(), SoundName::UI, m_countdownGoSound.Get()); break;
  }
}

void MusicController::PlayEffect(const engine::AssetRef<engine::AudioClip>& clip) {
  if (!m_paused) FrameworkExpand::PlaySound(GameApp::Sound(), SoundName::effect, clip.Get());
}

void MusicController::OnEffect(BaseCharacter& rider, RiderEffect effect) {
  if (!dynamic_cast<BasePlayerCharacter*>(&rider)) return;  // the player hears its own ride
  switch (effect) {
    case RiderEffect::JumpBoard: PlayEffect(m_jumpSound); break;
    case RiderEffect::SpeedBand: PlayEffect(m_speedBandSound); break;
    case RiderEffect::ParcelBox: PlayEffect(m_parcelBurstSound); break;
    // A hydrant ends the race: the fail stinger says it.
    case RiderEffect::ManholeCover:
    case RiderEffect::Hydrant: break;
  }
}

bool MusicController::Heard(const BaseCharacter& rider) const {
  const GameController* race = GameController::TheController();
  const RoleController* roster = race ? race->GetRoleController() : nullptr;
  const BasePlayerCharacter* player = roster ? roster->m_player.Get() : nullptr;
  // Without a race, a roster or a player there is no listener to measure from, so nothing counts
  // as heard.
  if (!player) return false;
  return &rider == player ||
         glm::distance(rider.GetTransform().Position(), player->GetTransform().Position()) <= kHeardFallDistance;
}

void MusicController::OnCrash(BaseCharacter& behind, BaseCharacter& ahead) {
  // Both riders' passes may report one bump: restarting the clip in the same frame is not heard.
  if (Heard(behind) || Heard(ahead)) PlayEffect(m_bumpSound);
}

// Other riders' falls near the player are heard too, but a drop is silent here for every rider.
void MusicController::OnFall(BaseCharacter& rider, RolloverType type) {
  // A drop off the track is a fail, with its own stinger for the player.
  if (type != RolloverType::Drop && Heard(rider)) PlayEffect(m_crashSound);
}
