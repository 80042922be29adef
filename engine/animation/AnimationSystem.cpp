/*
 * Keeps non-owning pointers to the enabled animators, which add and remove themselves, and
 * advances them in list order.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/app/Engine.h"

namespace engine {

AnimationSystem& AnimationSystem::Current() { return Engine::Current().GetAnimation(); }

void AnimationSystem::Add(Animator& animator) {
  // A second add is ignored, since a duplicate would advance that animator twice in a frame.
  if (std::find(m_animators.begin(), m_animators.end(), &animator) == m_animators.end()) m_animators.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
  m_animators.erase(std::remove(m_animators.begin(), m_animators.end(), &animator), m_animators.end());
}

void AnimationSystem::Evaluate(float deltaTime) {
  // Evaluation calls no game code, so the list cannot change underneath.
  for (Animator* animator : m_animators) animator->Evaluate(deltaTime);
}

}  // namespace engine
