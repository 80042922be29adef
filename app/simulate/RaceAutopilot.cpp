#include "app/simulate/RaceAutopilot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "race/AccelerateBandTrigger.h"
#include "race/AddSpeedJumpboardTile.h"
#include "race/FireHydrantEnemy.h"
#include "race/ManholeCoverTrigger.h"
#include "riders/BaseMount.h"
#include "riders/BaseNpcCharacter.h"
#include "riders/PlayerDefault.h"
#include "riders/RiderMotion.h"
#include "riders/SpeedData.h"

namespace {

constexpr int kFramesPerDecision = 6;     // a person re-aims about ten times a second
constexpr float kAttackChance = 0.15f;    // per decision with a computer rider alongside
constexpr float kPressHeight = 320.0f;    // pixels from the bottom: the lower third of the screen

RaceLinePlanner::Effect EffectOf(const SpeedData& data) { return {data.m_speed, data.m_time}; }

// The boxes of the colliders under every `T` of the loaded scenes, as `kind`, with the speed
// effect that `effect` reads off the piece.
template <class T, class EffectOfPiece>
void Collect(RaceLinePlanner::Kind kind, EffectOfPiece effect, std::vector<RaceLinePlanner::Piece>& pieces) {
  engine::World::Current().ForEachLoadedScene([&](engine::Scene& scene) {
    for (const auto& root : scene.Roots())
      for (T* component : root->template GetComponentsInChildren<T>(false))
        for (const engine::Collider* collider : component->GetGameObject().template GetComponentsInChildren<engine::Collider>(false)) {
          engine::Bounds box = collider->GetBounds();
          if (box.Size() == glm::vec3(0.0f)) {
            // Not in the physics world yet: the piece's place, a hydrant's width about it.
            const glm::vec3 at = collider->GetGameObject().GetTransform().Position();
            box = engine::Bounds{at - glm::vec3(0.3f), at + glm::vec3(0.3f)};
          }
          pieces.push_back({box.min.x, box.max.x, box.min.z, box.max.z, kind, effect(*component)});
        }
  });
}

}  // namespace

void RaceAutopilot::Survey(BasePlayerCharacter* player, const std::vector<BaseNpcCharacter*>& npcs) {
  m_player = player;
  m_npcs.assign(npcs.begin(), npcs.end());

  std::vector<RaceLinePlanner::Piece> pieces;
  Collect<FireHydrantEnemy>(RaceLinePlanner::Kind::Hydrant, [](const auto&) { return RaceLinePlanner::Effect{}; }, pieces);
  const auto effect = [](const auto& piece) { return EffectOf(piece.m_speedData); };
  Collect<AccelerateBandTrigger>(RaceLinePlanner::Kind::Boost, effect, pieces);
  Collect<AddSpeedJumpboardTile>(RaceLinePlanner::Kind::Boost, effect, pieces);
  Collect<ManholeCoverTrigger>(RaceLinePlanner::Kind::Slow, effect, pieces);
  m_planner.SetPieces(std::move(pieces));
  if (player) {
    m_targetX = player->GetTransform().Position().x;
    const BaseMount* mount = player->m_mount.Get();
    if (const auto* body = mount ? mount->GetComponent<engine::CharacterController>() : nullptr)
      m_riderRadius = body->GetRadius();
  }
}

RaceLinePlanner::Handling RaceAutopilot::Handling() const {
  RaceLinePlanner::Handling handling;
  handling.riderRadius = m_riderRadius;
  handling.pathWidth = RiderMotion::PathWidth();
  // What a player knows of the bike: how it handles, its speed, and how long a band's push lasts.
  if (const auto* rider = dynamic_cast<const PlayerDefault*>(m_player.Get())) {
    handling.horizontalSpeed = rider->HorizontalSpeed;
    handling.maxSpeed = std::max(rider->GetMaxSpeed(), 0.1f);
    handling.acceleration = handling.maxSpeed / std::max(rider->m_TimeToMaxSpeed, 0.01f);
    handling.pedalSpeed = rider->PedalSpeed();
    const SpeedData& effect = rider->AdditiveSpeedData();
    const float left = effect.m_time - effect.m_CurrentDuration;
    if (left > 0.0f) handling.effect = {rider->AdditiveSpeed(), left};
  }
  return handling;
}

float RaceAutopilot::ChooseTargetX(float playerX, float playerZ) {
  std::optional<float> attackX;
  if (m_random.NextDouble() < kAttackChance) {
    for (const auto& ref : m_npcs)
      if (const BaseNpcCharacter* npc = ref.Get()) {
        const glm::vec3 p = npc->GetTransform().Position();
        if (std::abs(p.z - playerZ) < 1.5f && std::abs(p.x - playerX) < 2.5f) {
          attackX = p.x;
          break;
        }
      }
  }
  return m_planner.Choose(playerX, playerZ, m_targetX, Handling(), attackX);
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
    // A pointer that moved sets the rider's target anew from the drag, so a push from a crash or
    // an attack (which moves the target, not the finger) is taken back at the next look.
    m_tremble = -m_tremble;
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
  const float x = PointerXFor(m_targetX, m_pressX, m_pressWorldX, frame.screenWidth) + m_tremble;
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
