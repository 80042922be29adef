#include "app/simulate/RaceAutopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/FrameInput.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "race/AccelerateBandTrigger.h"
#include "race/FireHydrantEnemy.h"
#include "riders/BaseNpcCharacter.h"
#include "riders/BasePlayerCharacter.h"
#include "riders/RiderMotion.h"

namespace {

constexpr int kFramesPerDecision = 6;     // a person re-aims about ten times a second
constexpr float kLookAhead = 14.0f;       // metres of track read ahead
constexpr float kHydrantClearance = 1.1f;  // sideways distance that passes a hydrant
constexpr float kBandReach = 0.8f;
constexpr float kAttackChance = 0.15f;    // per decision with a computer rider alongside
constexpr float kPressHeight = 320.0f;    // pixels from the bottom: the lower third of the screen

template <class T>
void Collect(std::vector<T*>& found) {
  engine::World::Current().ForEachLoadedScene([&](engine::Scene& scene) {
    for (const auto& root : scene.Roots())
      for (T* component : root->template GetComponentsInChildren<T>(false)) found.push_back(component);
  });
}

}  // namespace

void RaceAutopilot::Survey(BasePlayerCharacter* player, const std::vector<BaseNpcCharacter*>& npcs) {
  m_player = player;
  m_npcs.assign(npcs.begin(), npcs.end());

  m_spots.clear();
  std::vector<FireHydrantEnemy*> hydrants;
  Collect(hydrants);
  for (auto* hydrant : hydrants) {
    const glm::vec3 p = hydrant->GetTransform().Position();
    m_spots.push_back({{p.x, p.z}, true});
  }
  std::vector<AccelerateBandTrigger*> bands;
  Collect(bands);
  for (auto* band : bands) {
    const glm::vec3 p = band->GetTransform().Position();
    m_spots.push_back({{p.x, p.z}, false});
  }
  std::stable_sort(m_spots.begin(), m_spots.end(), [](const Spot& a, const Spot& b) { return a.xz.y < b.xz.y; });
  if (BasePlayerCharacter* player = m_player.Get()) m_targetX = player->GetTransform().Position().x;
}

float RaceAutopilot::ChooseTargetX(float playerX, float playerZ) {
  // Lanes across the road, kept off the edges where a wobble would drop the rider.
  const float half = RiderMotion::PathWidth() * 0.5f * 0.7f;
  constexpr int kLanes = 7;
  float bestX = playerX, bestScore = -1e9f;
  const auto first = std::lower_bound(m_spots.begin(), m_spots.end(), playerZ - 0.5f,
                                      [](const Spot& s, float z) { return s.xz.y < z; });
  float attackX = 0.0f;
  bool attack = false;
  if (m_random.NextDouble() < kAttackChance) {
    for (const auto& ref : m_npcs)
      if (const BaseNpcCharacter* npc = ref.Get()) {
        const glm::vec3 p = npc->GetTransform().Position();
        if (std::abs(p.z - playerZ) < 1.5f && std::abs(p.x - playerX) < 2.5f) {
          attackX = p.x;
          attack = true;
          break;
        }
      }
  }
  for (int lane = 0; lane < kLanes; ++lane) {
    const float x = -half + 2.0f * half * static_cast<float>(lane) / (kLanes - 1);
    float score = -0.3f * std::abs(x - playerX);  // small moves are cheaper
    for (auto it = first; it != m_spots.end() && it->xz.y < playerZ + kLookAhead; ++it) {
      const float ahead = std::max(it->xz.y - playerZ, 0.5f);
      const float side = std::abs(it->xz.x - x);
      if (it->hydrant && side < kHydrantClearance) score -= 100.0f / ahead;
      if (!it->hydrant && side < kBandReach) score += 8.0f / ahead;
    }
    if (attack && std::abs(x - attackX) < 0.6f) score += 3.0f;
    if (score > bestScore) {
      bestScore = score;
      bestX = x;
    }
  }
  return bestX;
}

float RaceAutopilot::PointerXFor(float targetX, float pressX, float pressWorldX, int screenWidth) {
  // The rider steers to its x at the press plus two path widths per screen width dragged.
  return pressX + (targetX - pressWorldX) * static_cast<float>(screenWidth) / (2.0f * RiderMotion::PathWidth());
}

void RaceAutopilot::Fill(engine::FrameInput& frame) {
  BasePlayerCharacter* player = m_player.Get();
  if (!player) return;
  const glm::vec3 position = player->GetTransform().Position();
  if (--m_framesToDecision <= 0) {
    m_targetX = ChooseTargetX(position.x, position.z);
    m_framesToDecision = kFramesPerDecision;
  }
  const float width = static_cast<float>(frame.screenWidth);
  if (!m_down) {
    m_pressX = width * 0.5f;
    m_pressWorldX = position.x;
    m_lastX = m_pressX;
    frame.pointerEvents.push_back({engine::PointerEvent::Kind::Press, {m_pressX, kPressHeight}});
    m_down = true;
    ++m_presses;
    return;
  }
  const float x = PointerXFor(m_targetX, m_pressX, m_pressWorldX, frame.screenWidth);
  if (x < 0.0f || x > width) {
    // The finger reached the screen's edge: lift it and put it down again in the middle.
    frame.pointerEvents.push_back({engine::PointerEvent::Kind::Release, {std::clamp(x, 0.0f, width), kPressHeight}});
    m_down = false;
    return;
  }
  frame.pointerEvents.push_back({engine::PointerEvent::Kind::Move, {x, kPressHeight}});
  m_lastX = x;
}

void RaceAutopilot::Lift(engine::FrameInput& frame) {
  if (!m_down) return;
  frame.pointerEvents.push_back({engine::PointerEvent::Kind::Release, {m_lastX, kPressHeight}});
  m_down = false;
}
