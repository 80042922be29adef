/*
 * Sends every playback call through one index lookup, so a bad index or a missing player ends in a
 * null that the caller skips. Muting is separate from the channels: it sets the listener's volume
 * to 0 or 1, and playback calls still reach their players meanwhile.
 */
#include "framework/SoundManager.h"

#include <utility>

#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/ui/InputField.h"

void SoundManager::Describe(engine::FieldVisitor& v) { v("m_agents", m_agents); }

void SoundManager::Awake() {
  // Any value but 1 (a hand-edited file) is heard as "on": a broken switch must not silence the game.
  m_mute = engine::PlayerPrefs::GetInt(kMuteKey, 0) == 1;
  // Set directly rather than through SetMute, so waking never rewrites the preference: a stored 7
  // stays 7 until the first toggle.
  engine::AudioListener::SetVolume(m_mute ? 0.0f : 1.0f);
}

void SoundManager::Update() {
  // An "m" typed into the name field is a letter, not the switch.
  if (engine::Input::GetKeyDown(engine::KeyCode::M) && !engine::InputField::Focused()) SetMute(!m_mute);
}

void SoundManager::SetMute(bool mute) {
  m_mute = mute;
  engine::AudioListener::SetVolume(mute ? 0.0f : 1.0f);
  engine::PlayerPrefs::SetInt(kMuteKey, mute ? 1 : 0);
}

SourceAgent* SoundManager::GetSourceAgent(int index) {
  if (index < 0 || index >= static_cast<int>(m_agents.size())) return nullptr;
  // Points into the vector, so it holds only until m_agents grows or is replaced.
  return &m_agents[static_cast<std::size_t>(index)];
}

engine::AudioSource* SoundManager::Player(int index) {
  SourceAgent* agent = GetSourceAgent(index);
  return agent ? agent->m_audioSource.Get() : nullptr;
}

void SoundManager::PlaySound(int index, std::shared_ptr<engine::AudioClip> clip) {
  // Tested before the channel is touched, so its current sound plays on.
  if (!clip) return;
  engine::AudioSource* player = Player(index);
  if (!player) return;
  player->SetClip(std::move(clip));
  player->Play();
}

void SoundManager::StopSound(int index) {
  if (engine::AudioSource* player = Player(index)) player->Stop();
}

void SoundManager::PauseSound(int index) {
  if (engine::AudioSource* player = Player(index)) player->Pause();
}

void SoundManager::UnPauseSound(int index) {
  if (engine::AudioSource* player = Player(index)) player->UnPause();
}
