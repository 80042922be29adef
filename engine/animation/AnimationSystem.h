#pragma once

#include <vector>

namespace engine {

class Animator;

// Every enabled animator, advanced once per frame right after LateUpdate. One per engine.
class AnimationSystem {
 public:
  static AnimationSystem& Current();

  void Add(Animator& animator);
  void Remove(Animator& animator);
  // Advances each enabled animator in the order they were enabled.
  void Evaluate(float deltaTime);
  std::size_t Count() const { return m_animators.size(); }

 private:
  std::vector<Animator*> m_animators;
};

}  // namespace engine
