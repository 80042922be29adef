/*
 * Checks SoundManager's channels and its mute switch against the real mixer, with generated WAV
 * tones and SDL's dummy audio driver by default. The fixture wires two channels to audio sources
 * and leaves a third without one; tests then drive channels by index or through FrameworkExpand
 * and read the sources' clip, position and playing state. Because playback runs in real time,
 * tests wait for a position with WaitFor and compare times with tolerances. The mute tests add
 * stored preferences and key input, and imitate a new run by waking a second manager on the same
 * preferences directory.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/LogRecorder.h"
#include "engine/platform/FrameInput.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/InputField.h"
#include "framework/FrameworkExpand.h"
#include "framework/SoundManager.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// A mono 16-bit PCM WAV file of `seconds` of a quiet tone.
std::string Wav(double seconds, double frequency = 440.0) {
  constexpr std::uint32_t kRate = 22050;
  // The cast drops a fraction of a sample: 3.0 seconds give 66150 samples, while 0.15 seconds give
  // 3307 rather than 3307.5.
  const auto samples = static_cast<std::uint32_t>(seconds * kRate);
  std::string bytes;
  // Appends the low `width` bytes of a value, lowest first, as WAV requires whatever the host's
  // byte order: 22050 is 0x5622 and is written as 22 56.
  auto le = [&](std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  bytes += "RIFF";
  // The RIFF size leaves out its own eight-byte header: 4 bytes of "WAVE", 24 of the format chunk
  // and 8 of the data header make 36, plus two bytes per sample.
  le(36 + samples * 2, 4);
  bytes += "WAVEfmt ";
  le(16, 4);
  le(1, 2);  // PCM
  le(1, 2);  // mono
  le(kRate, 4);
  // Bytes per second, then bytes per sample frame, then bits per sample; all three must agree with
  // 16-bit mono.
  le(kRate * 2, 4);
  le(2, 2);
  le(16, 2);
  bytes += "data";
  le(samples * 2, 4);
  // Going through int16_t first keeps negative samples in two's complement: -800 becomes 0xFCE0.
  // Converting a negative double straight to an unsigned type would be undefined.
  for (std::uint32_t i = 0; i < samples; ++i)
    le(static_cast<std::uint16_t>(static_cast<std::int16_t>(800.0 * std::sin(2.0 * M_PI * frequency * i / kRate))), 2);
  return bytes;
}

// Waits (up to a few seconds of real time) until `done` holds; the mixer plays in real time.
bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The condition is tested before the deadline, so one that already holds returns at once without
  // sleeping. A false result means that the five seconds ran out.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class SoundManagerTest : public FrameworkTest {
 protected:
  SoundManagerTest() {
    // The final 0 keeps a driver already set in the environment. This comes before the audio
    // sources are made, because SDL reads the variable when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // the same on every machine
    WriteFile("Sound/Long.wav", Wav(3.0));
    WriteFile("Sound/Short.wav", Wav(2.5, 660.0));
    engine::GameObject* holder = engine::GameObject::Create("Sounds");
    sounds = holder->AddComponent<SoundManager>();
    ui = engine::GameObject::Create("UI", &holder->GetTransform())->AddComponent<engine::AudioSource>();
    background = engine::GameObject::Create("Background", &holder->GetTransform())->AddComponent<engine::AudioSource>();
    sounds->m_agents.resize(3);  // the third channel has no player
    // Channel 0 plays through `ui` and channel 1 through `background`, matching SoundName::UI and
    // SoundName::background in the tests below.
    sounds->m_agents[0].m_audioSource = ui;
    sounds->m_agents[1].m_audioSource = background;
    longClip = engine::Resources::Load<engine::AudioClip>("Sound/Long");
    shortClip = engine::Resources::Load<engine::AudioClip>("Sound/Short");
  }

  SoundManager* sounds = nullptr;
  engine::AudioSource* ui = nullptr;
  engine::AudioSource* background = nullptr;
  std::shared_ptr<engine::AudioClip> longClip;
  std::shared_ptr<engine::AudioClip> shortClip;
};

TEST_F(SoundManagerTest, ClipsLoadAsResources) {
  ASSERT_NE(longClip, nullptr);
  EXPECT_NEAR(longClip->LengthSeconds(), 3.0, 0.01);
  WriteFile("Sound/Broken.wav", "RIFF....WAVEnot really");
  engine::LogRecorder log;
  EXPECT_EQ(engine::Resources::Load<engine::AudioClip>("Sound/Broken"), nullptr);
  // A damaged file yields null and exactly one error line, and that line has to name the file.
  ASSERT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(log.Texts(engine::LogLevel::Error)[0].find("Broken.wav"), std::string::npos);
}

TEST_F(SoundManagerTest, PlayingOnAPlayingChannelRestartsItWithTheNewClip) {
  ASSERT_TRUE(longClip && shortClip);
  FrameworkExpand::PlaySound(sounds, SoundName::UI, longClip);
  // The first clip must be past 0.1 seconds before the second starts; otherwise the check for a
  // position below 0.1 would also pass without a restart.
  ASSERT_TRUE(WaitFor([&] { return ui->Time() > 0.1; }));
  sounds->PlaySound(0, shortClip);
  EXPECT_EQ(ui->GetClip(), shortClip);
  EXPECT_LT(ui->Time(), 0.1);  // from the beginning
  EXPECT_TRUE(ui->IsPlaying());
  EXPECT_FALSE(background->IsPlaying());  // other channels untouched

  sounds->PlaySound(0, nullptr);  // ignored
  EXPECT_EQ(ui->GetClip(), shortClip);
  EXPECT_TRUE(ui->IsPlaying());
  FrameworkExpand::StopSound(sounds, SoundName::UI);
  EXPECT_FALSE(ui->IsPlaying());
}

TEST_F(SoundManagerTest, PauseHoldsThePositionAndUnPauseGoesOnFromIt) {
  ASSERT_NE(longClip, nullptr);
  sounds->PlaySound(1, longClip);
  ASSERT_TRUE(WaitFor([&] { return background->Time() > 0.1; }));
  sounds->PauseSound(1);
  EXPECT_TRUE(background->IsPaused());
  const double paused = background->Time();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // Had the pause not worked, the position would have moved by about 0.15 seconds during the
  // sleep, well over this bound.
  EXPECT_LT(background->Time() - paused, 0.06);  // at most a mixing block still in flight
  // Read again after the sleep, once any block in flight has been counted, so that the resumed
  // position is compared with the settled one.
  const double held = background->Time();
  sounds->UnPauseSound(1);
  EXPECT_TRUE(background->IsPlaying());
  EXPECT_GE(background->Time(), held);  // not started over
  EXPECT_TRUE(WaitFor([&] { return background->Time() > held + 0.1; }));
}

// The position stops where the sound does: at a one-shot clip's end, and where it was stopped,
// however long the mixer then runs on.
TEST_F(SoundManagerTest, AFinishedOrStoppedClipHoldsItsPosition) {
  WriteFile("Sound/Blip.wav", Wav(0.15));
  auto blip = engine::Resources::Load<engine::AudioClip>("Sound/Blip");
  ASSERT_TRUE(blip && longClip);
  sounds->PlaySound(0, blip);
  ASSERT_TRUE(WaitFor([&] { return !ui->IsPlaying(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Compared with the clip's own length, since 3307 whole samples last slightly less than the 0.15
  // seconds asked for.
  EXPECT_NEAR(ui->Time(), blip->LengthSeconds(), 1e-9);

  sounds->PlaySound(0, longClip);
  ASSERT_TRUE(WaitFor([&] { return ui->Time() > 0.1; }));
  FrameworkExpand::StopSound(sounds, SoundName::UI);
  const double stopped = ui->Time();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ui->Time(), stopped);
  // Stopping must keep the place reached, not jump to the end of the three-second clip as
  // finishing would.
  EXPECT_LT(stopped, 1.0);
}

TEST_F(SoundManagerTest, ChannelsOutsideTheArrayOrWithoutPlayerDoNothing) {
  ASSERT_NE(longClip, nullptr);
  // Index 2 is inside the array but has no source; -1, 3 and 99 are outside it. All four calls
  // must tolerate both kinds.
  for (int index : {-1, 2, 3, 99}) {
    sounds->PlaySound(index, longClip);
    sounds->PauseSound(index);
    sounds->UnPauseSound(index);
    sounds->StopSound(index);
  }
  EXPECT_EQ(sounds->GetSourceAgent(-1), nullptr);
  EXPECT_EQ(sounds->GetSourceAgent(3), nullptr);
  ASSERT_NE(sounds->GetSourceAgent(2), nullptr);  // exists, without a player
  EXPECT_EQ(sounds->GetSourceAgent(2)->m_audioSource, nullptr);
  EXPECT_EQ(FrameworkExpand::GetSourceAgent(sounds, SoundName::background)->m_audioSource.Get(), background);
  EXPECT_FALSE(ui->IsPlaying());
  EXPECT_FALSE(background->IsPlaying());
}

}  // namespace

class MuteSwitchTest : public SoundManagerTest {
 protected:
  // The listener volume is global and would otherwise stay at zero for later tests after a case
  // that ends muted.
  ~MuteSwitchTest() override { engine::AudioListener::SetVolume(1.0f); }
  // A sound manager waking as a new run's would: it reads the switch from the preferences file.
  SoundManager* WakeAnotherRun() {
    // Dropping the cached values forces the new manager to read from disk, so a switch that was
    // changed only in memory would be noticed.
    engine::PlayerPrefs::SetStorageDirectory(Root() / "prefs");  // drops the values held in memory
    return engine::GameObject::Create("NextRun")->AddComponent<SoundManager>();
  }
  void PressM() {
    engine::FrameInput frame;
    frame.keyEvents.push_back({engine::KeyCode::M, true});
    // Whole engine frames are run instead of calling the manager, so the key takes the normal
    // route from input to component update.
    GetEngine().RunFrame(frame);
    GetEngine().RunFrame(engine::FrameInput{});  // released as a key does
  }
};

TEST_F(MuteSwitchTest, MuteSilencesEveryChannelAndOutlivesTheRun) {
  EXPECT_FALSE(sounds->IsMute());
  EXPECT_EQ(engine::AudioListener::Volume(), 1.0f);
  sounds->SetMute(true);
  EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(SoundManager::kMuteKey), 1);

  // Without this reset the volume would still be zero from SetMute, and the check below could not
  // tell whether the waking manager applied the stored switch.
  engine::AudioListener::SetVolume(1.0f);  // as a fresh process starts
  SoundManager* next = WakeAnotherRun();
  EXPECT_TRUE(next->IsMute());
  EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);
  next->SetMute(false);
  EXPECT_FALSE(WakeAnotherRun()->IsMute());
  EXPECT_EQ(engine::AudioListener::Volume(), 1.0f);
}

TEST_F(MuteSwitchTest, OnlyAStoredOneMutes) {
  const struct {
    int stored;
    // Only exactly 1 mutes, so 7 and -1 are not treated as true the way a plain conversion to bool
    // would treat them.
    bool muted;
  } cases[] = {{0, false}, {1, true}, {7, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    engine::PlayerPrefs::SetInt(SoundManager::kMuteKey, c.stored);
    EXPECT_EQ(WakeAnotherRun()->IsMute(), c.muted);
  }
  // The key held an integer until now; reading it as one after this must fall back to not muted.
  engine::PlayerPrefs::SetString(SoundManager::kMuteKey, "yes");  // a value of another type
  EXPECT_FALSE(WakeAnotherRun()->IsMute());
}

TEST_F(MuteSwitchTest, TheMKeyFlipsTheSwitchButNotWhileANameIsTyped) {
  PressM();
  EXPECT_TRUE(sounds->IsMute());
  PressM();
  EXPECT_FALSE(sounds->IsMute());
  auto* field = engine::GameObject::Create("Name")->AddComponent<engine::InputField>();
  // While a field has focus the M key belongs to the text, so the switch must keep its value until
  // focus is released.
  field->SetFocused(true);
  PressM();
  EXPECT_FALSE(sounds->IsMute()) << "an m typed into the name is a letter";
  field->SetFocused(false);
  PressM();
  EXPECT_TRUE(sounds->IsMute());
}
