#pragma once

#include <any>
#include <memory>

#include "engine/assets/AssetRef.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "race/IController.h"
#include "race/RaceCue.h"
#include "riders/RiderObserver.h"

// The race's sound: the menu loop between races and the race loop while one runs on the sound
// manager's background channel, the finish and fail stingers on its UI channel (the menu loop
// comes back once they are over), the countdown's cues of the message bus on the UI channel,
// and what happens to the player's rider (jumps, speed bands, parcel bursts, falls; the falls and
// rear-end bumps of computer riders close by too) on the effect channel. A pause holds the music and the effects
// where they are and lets no new sound start. A clip the scene leaves empty is not played.
class MusicController : public engine::Component, public IController, public RiderObserver {
 public:
  // Seconds of quiet after a stinger before the menu loop returns.
  static constexpr float kMenuReturnSeconds = 0.4f;
  // A computer rider's fall or bump is heard up to this far from the player, world units.
  static constexpr float kHeardFallDistance = 15.0f;

  void Start() override;
  void OnDestroy() override;
  void Describe(engine::FieldVisitor& v) override;

  // The menu loop, unless it is already playing (it carries on from the screens before).
  void OnInit() override;
  void OnReset() override;
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  void OnStartGame() override;
  void OnWin(WinType) override;
  void OnFail(FailType) override;
  void OnPause(bool pause) override;

  void OnEffect(BaseCharacter& rider, RiderEffect effect) override;
  void OnCrash(BaseCharacter& behind, BaseCharacter& ahead) override;
  void OnFall(BaseCharacter& rider, RolloverType type) override;

  engine::AssetRef<engine::AudioClip> m_menuMusic;
  engine::AssetRef<engine::AudioClip> m_raceMusic;
  engine::AssetRef<engine::AudioClip> m_finishSound;
  engine::AssetRef<engine::AudioClip> m_failSound;
  engine::AssetRef<engine::AudioClip> m_countdownTickSound;
  engine::AssetRef<engine::AudioClip> m_countdownGoSound;
  engine::AssetRef<engine::AudioClip> m_jumpSound;
  engine::AssetRef<engine::AudioClip> m_speedBandSound;
  engine::AssetRef<engine::AudioClip> m_crashSound;
  engine::AssetRef<engine::AudioClip> m_bumpSound;  // one rider running into the back of another
  engine::AssetRef<engine::AudioClip> m_parcelBurstSound;

 private:
  void PlayMusic(const engine::AssetRef<engine::AudioClip>& clip);
  void PlayStinger(const engine::AssetRef<engine::AudioClip>& clip);
  void PlayEffect(const engine::AssetRef<engine::AudioClip>& clip);
  void OnRaceCueHandler(int type, const std::any& eventObject);
  // Whether the player is `rider` or within kHeardFallDistance of it.
  bool Heard(const BaseCharacter& rider) const;

  // Unscaled seconds until the menu loop returns after a stinger; below 0 when none is due.
  float m_menuReturnIn = -1.0f;
  bool m_paused = false;
};
