/*
 * Plays events into the loaded race scene and checks which clip sits on which sound channel and
 * whether that channel is playing. The fixture loads the services before the scene, because every
 * check reads a channel that belongs to the sound service. Events come in through the race
 * controller, through RiderEvents or as a dispatched cue, and the tests look at the channel
 * straight afterwards. Time is passed in by hand or by a scripted platform, so pauses, delays and
 * countdowns are exact.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>

#include <glm/vec3.hpp>

#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/time/Time.h"
#include "framework/FrameworkExpand.h"
#include "race/GameController.h"
#include "race/MusicController.h"
#include "race/RoleController.h"
#include "riders/BaseNpcCharacter.h"
#include "riders/RiderEvents.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// The race's sound over the shipped race scene, its synthesized clips and the services' channels.
class MusicControllerTest : public FrameworkTest {
 protected:
  // The order counts: the services must be there before the scene loads, and one frame runs before
  // the controller is looked up. A failed ASSERT here keeps the test body from running, so the
  // tests use race and music without checking them again.
  void SetUp() override {
    LoadServices();
    ASSERT_NE(engine::SceneLoader::Current().LoadScene("Game"), nullptr);
    RunFrame(0.02f);
    race = GameController::TheController();
    ASSERT_NE(race, nullptr);
    music = race->GetGameObject().GetComponentInChildren<MusicController>();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->m_menuMusic && music->m_raceMusic && music->m_jumpSound) << "the scene names the clips";
  }
  // Follows the agent without a null check, so it may only be called once the services are loaded.
  // The returned pointer is borrowed.
  static engine::AudioSource* Channel(SoundName name) {
    return FrameworkExpand::GetSourceAgent(GameApp::Sound(), name)->m_audioSource.Get();
  }
  static void Cue(RaceCue cue) { FrameworkExpand::DispatchNow(GameApp::Event(), LocalMessageName::CC_RACE_CUE, cue); }
  // Starts the race directly, without the HUD's countdown. The riders come first, since the start
  // acts on the roster that is present.
  void StartRace() {
    race->GetRoleController()->CreateCharacters();
    race->OnStartGame();
  }

  // Both are borrowed from the loaded scene and set anew by SetUp for each test.
  GameController* race = nullptr;
  MusicController* music = nullptr;
};

TEST_F(MusicControllerTest, TheMenuLoopGivesWayToTheRaceLoopAndComesBackAfterTheFinish) {
  engine::AudioSource* background = Channel(SoundName::background);
  EXPECT_EQ(background->GetClip(), music->m_menuMusic.Get());
  EXPECT_TRUE(background->IsPlaying());
  music->OnReset();  // the screens between races keep the loop going rather than restarting it
  EXPECT_EQ(background->GetClip(), music->m_menuMusic.Get());

  StartRace();
  EXPECT_EQ(background->GetClip(), music->m_raceMusic.Get());
  EXPECT_TRUE(background->IsPlaying());

  // The finish clip goes to the UI channel, so the background can fall silent while it sounds.
  race->OnWin(WinType::Default);
  EXPECT_FALSE(background->IsPlaying());
  EXPECT_EQ(Channel(SoundName::UI)->GetClip(), music->m_finishSound.Get());
  EXPECT_TRUE(Channel(SoundName::UI)->IsPlaying());
  const float stinger = static_cast<float>(music->m_finishSound.Get()->LengthSeconds());
  // The scaled delta is 0 and only the unscaled one advances, so the way back to the menu loop has
  // to be timed in real time.
  music->OnUpdate(0.0f, stinger);
  EXPECT_FALSE(background->IsPlaying()) << "a pause after the stinger";
  // The two updates together exceed the clip's length plus kMenuReturnSeconds by 0.01 s, just
  // enough to bring the menu loop back.
  music->OnUpdate(0.0f, MusicController::kMenuReturnSeconds + 0.01f);
  EXPECT_EQ(background->GetClip(), music->m_menuMusic.Get());
  EXPECT_TRUE(background->IsPlaying());

  race->OnReset();
  StartRace();
  race->OnFail(FailType::Default);
  EXPECT_EQ(Channel(SoundName::UI)->GetClip(), music->m_failSound.Get());
  EXPECT_FALSE(background->IsPlaying());
}

TEST_F(MusicControllerTest, TheCountdownAndThePlayersRideEachSoundOnTheirChannel) {
  StartRace();
  BaseCharacter& player = *race->GetRoleController()->m_player.Get();
  ASSERT_FALSE(race->GetRoleController()->m_npcs.empty());
  BaseCharacter& other = *race->GetRoleController()->m_npcs.front().Get();
  // The clip is held by reference to the controller's own field, and the lambdas capture the
  // riders by reference, so the table is only valid within this test.
  const struct {
    const char* what;
    std::function<void()> happen;
    SoundName channel;
    const engine::AssetRef<engine::AudioClip>& clip;
  } cases[] = {
      {"countdown tick", [] { Cue(RaceCue::CountdownTick); }, SoundName::UI, music->m_countdownTickSound},
      {"countdown go", [] { Cue(RaceCue::CountdownGo); }, SoundName::UI, music->m_countdownGoSound},
      {"jump board", [&] { RiderEvents::Effect(player, RiderEffect::JumpBoard); }, SoundName::effect, music->m_jumpSound},
      {"speed band", [&] { RiderEvents::Effect(player, RiderEffect::SpeedBand); }, SoundName::effect, music->m_speedBandSound},
      {"parcel box", [&] { RiderEvents::Effect(player, RiderEffect::ParcelBox); }, SoundName::effect, music->m_parcelBurstSound},
      {"fall", [&] { RiderEvents::Fall(player, RolloverType::FallDown); }, SoundName::effect, music->m_crashSound},
      {"bump into the rider ahead", [&] { RiderEvents::Crash(player, other); }, SoundName::effect, music->m_bumpSound},
      {"bumped from behind", [&] { RiderEvents::Crash(other, player); }, SoundName::effect, music->m_bumpSound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.clip);
    // Six rows share the effect channel and the two bump rows even share a clip. Without this
    // stop, a row could pass on the sound of the row before it.
    Channel(c.channel)->Stop();
    c.happen();
    EXPECT_EQ(Channel(c.channel)->GetClip(), c.clip.Get());
    EXPECT_TRUE(Channel(c.channel)->IsPlaying());
  }
  EXPECT_EQ(Channel(SoundName::background)->GetClip(), music->m_raceMusic.Get()) << "effects leave the music alone";
}

TEST_F(MusicControllerTest, OtherRidersAndOtherPayloadsMakeNoSound) {
  StartRace();
  RoleController* roster = race->GetRoleController();
  ASSERT_NE(roster->m_player.Get(), nullptr);
  ASSERT_FALSE(roster->m_npcs.empty());
  BaseNpcCharacter& other = *roster->m_npcs.front().Get();
  engine::AudioSource* effect = Channel(SoundName::effect);
  effect->Stop();
  RiderEvents::Effect(other, RiderEffect::JumpBoard);
  RiderEvents::Effect(other, RiderEffect::SpeedBand);
  RiderEvents::Fall(*roster->m_player.Get(), RolloverType::Drop);  // a drop is the fail's to tell
  // The message name is right but the payload is an int, so the listener has to check the type
  // before it reads a cue.
  FrameworkExpand::DispatchNow(GameApp::Event(), LocalMessageName::CC_RACE_CUE, 1);  // no cue, a plain number
  EXPECT_FALSE(effect->IsPlaying());
  EXPECT_FALSE(Channel(SoundName::UI)->IsPlaying());
  // A computer rider's fall is heard only near the player.
  const glm::vec3 at = roster->m_player->GetTransform().Position();
  // The offset is 5 past the hearing distance along z, measured from the player.
  other.GetTransform().SetPosition(at + glm::vec3(0, 0, MusicController::kHeardFallDistance + 5.0f));
  RiderEvents::Fall(other, RolloverType::FallDown);
  EXPECT_FALSE(effect->IsPlaying());
  // So is a bump between two computer riders.
  ASSERT_GE(roster->m_npcs.size(), 2u);
  BaseNpcCharacter& second = *roster->m_npcs[1].Get();
  second.GetTransform().SetPosition(at + glm::vec3(0, 0, MusicController::kHeardFallDistance + 6.0f));
  RiderEvents::Crash(other, second);
  EXPECT_FALSE(effect->IsPlaying());
  // Now one rider of the pair is near, about 4.1 from the player, while the other is still out of
  // range. One near rider is enough for the bump to be heard.
  second.GetTransform().SetPosition(at + glm::vec3(1, 0, 4));
  RiderEvents::Crash(other, second);
  EXPECT_EQ(effect->GetClip(), music->m_bumpSound.Get());
  EXPECT_TRUE(effect->IsPlaying());
  // Silences the bump, so that the fall below has to start the channel itself.
  effect->Stop();
  other.GetTransform().SetPosition(at + glm::vec3(1, 0, 3));
  RiderEvents::Fall(other, RolloverType::FallDown);
  EXPECT_EQ(effect->GetClip(), music->m_crashSound.Get());
  EXPECT_TRUE(effect->IsPlaying());
}

// The window's focus reaches the race as the platform reports it: through the frame input.
TEST_F(MusicControllerTest, LosingTheFocusPausesTheRaceAndItsSoundUntilTheFocusReturns) {
  StartRace();
  engine::ScriptedInput script;
  // Frames count from 0: the focus goes at frame 30 and returns at frame 90 of 150, which is 2.5 s
  // at 60 frames per second.
  script.AddFocus(30, false);
  script.AddFocus(90, true);
  engine::HeadlessPlatform platform({.frameSeconds = 1.0f / 60.0f, .frames = 150}, std::move(script));
  BasePlayerCharacter* player = race->GetRoleController()->m_player.Get();
  ASSERT_NE(player, nullptr);
  engine::AudioSource* background = Channel(SoundName::background);

  engine::FrameInput frame;
  // Runs up to and including frame `last`. The count is tested before BeginFrame, so no frame
  // beyond it is taken: runTo(29) stops just before the focus is lost.
  auto runTo = [&](std::int64_t last) {
    while (platform.FramesRun() <= last && platform.BeginFrame(frame)) GetEngine().RunFrame(frame);
  };
  const float start = player->GetTransform().Position().z;
  runTo(29);
  EXPECT_FALSE(race->IsPaused());
  EXPECT_NE(player->GetTransform().Position().z, start) << "the race runs before the focus goes";
  runTo(30);
  EXPECT_TRUE(race->IsPaused());
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  EXPECT_TRUE(background->IsPaused());
  EXPECT_EQ(race->GetState(), GameState::Run) << "a pause is no new state";
  const float held = player->GetTransform().Position().z;
  Channel(SoundName::effect)->Stop();
  RiderEvents::Effect(*player, RiderEffect::JumpBoard);
  Cue(RaceCue::CountdownTick);
  EXPECT_FALSE(Channel(SoundName::effect)->IsPlaying()) << "a paused race makes no new sound";
  runTo(89);
  // Compared exactly, since a scale of 0 must leave no movement at all over the 59 frames.
  EXPECT_EQ(player->GetTransform().Position().z, held) << "nobody rides on while the window is away";

  runTo(90);
  EXPECT_FALSE(race->IsPaused());
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_TRUE(background->IsPlaying());
  runTo(149);
  EXPECT_NE(player->GetTransform().Position().z, held) << "the race goes on after the focus returns";
}

TEST_F(MusicControllerTest, APausedRaceHoldsTheHudsCountdown) {
  race->GetRoleController()->CreateCharacters();
  FrameworkExpand::OpenView(GameApp::UI(), ViewName::LevelViewModule, {}, UILayers::First);
  race->OnPause(true);
  // These 5 s would be more than enough to finish the countdown, as 3.1 s do below, so only the
  // pause can be holding it.
  GameApp::UI()->OnUpdate(0.0f, 5.0f);  // real time passes while the window is away
  EXPECT_EQ(race->GetState(), GameState::Idle) << "the race must not start unseen";
  race->OnPause(false);
  GameApp::UI()->OnUpdate(0.0f, 3.1f);
  EXPECT_EQ(race->GetState(), GameState::Run);
}

TEST_F(MusicControllerTest, APauseKeepsTheEarlierClockScaleAndAResetEndsIt) {
  // A scale other than 1 shows that resuming gives back the earlier value and not simply the
  // normal speed.
  engine::Time::SetTimeScale(0.5f);
  race->OnPause(true);
  race->OnPause(true);  // a second pause must not take the held 0 for the scale to give back
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  race->OnPause(false);
  EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
  race->OnPause(true);
  // The reset comes while the race is still paused, with no OnPause(false) before it, so it has to
  // lift the pause itself.
  race->OnReset();
  EXPECT_FALSE(race->IsPaused());
  EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
  EXPECT_TRUE(Channel(SoundName::background)->IsPlaying()) << "the reset resumed the music too";
  // The scale is global, so it is put back for the tests that follow. The checks above are all
  // EXPECTs, so a failing one still reaches this line.
  engine::Time::SetTimeScale(1.0f);
}

}  // namespace
