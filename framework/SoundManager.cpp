#include "framework/SoundManager.h"

#include <utility>

#include "engine/serialize/FieldVisitor.h"

void SoundManager::Describe(engine::FieldVisitor& v) { v("m_agents", m_agents); }

SourceAgent* SoundManager::GetSourceAgent(int index) {
  if (index < 0 || index >= static_cast<int>(m_agents.size())) return nullptr;
  return &m_agents[static_cast<std::size_t>(index)];
}

engine::AudioSource* SoundManager::Player(int index) {
  SourceAgent* agent = GetSourceAgent(index);
  return agent ? agent->m_audioSource.Get() : nullptr;
}

void SoundManager::PlaySound(int index, std::shared_ptr<engine::AudioClip> clip) {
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
