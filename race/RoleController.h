#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "race/DifficultStyle.h"
#include "race/IController.h"
#include "riders/BaseCharacter.h"
#include "riders/BaseNpcCharacter.h"
#include "riders/BasePlayerCharacter.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

// The riders of a race: creates them from the rider template, drives them every frame, ranks them
// by distance along the track and paces the computer riders against the player by a difficulty
// curve. Also maps every rider collider to its rider for the riders' contacts with each other.
class RoleController : public engine::Component, public IController {
 public:
  static constexpr const char* kRiderTemplate = "Prefab/Role/Role02";
  // Start tiers are distinct integers below this many.
  static constexpr int kStartTierCount = 10;

  // One difficulty: how the computer riders are paced. Filled in by the scene.
  class DifficultData {
   public:
    DifficultData();

    // Scaled distance from the player (-1 behind … 1 ahead) to a factor of the rider's top speed.
    engine::AnimationCurve m_curve;
    std::int32_t m_startRunMinSpeed = -2;  // units per second
    std::int32_t m_startRunMaxSpeed = 2;   // exclusive upper bound of the start tiers
    float m_minValue = -20.0f;             // distance (npc z - player z) mapped to -1 below it
    float m_maxValue = 20.0f;              // distance mapped to +1 above it
    float m_duration = 5.0f;               // seconds between two pacing updates
    float m_startDistance = 20.0f;         // player distance past the start before pacing begins
    float m_FinishedDistance = 20.0f;      // remaining player distance at which pacing stops

    void Describe(engine::FieldVisitor& v);
  };

  enum class AIState : std::int32_t {
    Start = 0,     // computer riders keep their start speeds
    Run = 1,       // paced every m_duration seconds
    Finished = 2,  // pacing off for the rest of the race
  };

  RoleController();

  // The race controller calls CreateBrowsePlayer itself at set-up.
  void OnInit() override { CreateBrowsePlayer(); }
  void OnStartGame() override;
  // Drives the riders, ranks them and paces the computer riders.
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  void OnReset() override;
  void OnPause(bool pause) override;
  void OnWin(WinType type) override;
  void OnFail(FailType type) override;

  // The full field, one rider per birth point.
  void CreateCharacters();
  // The single player rider shown at the browse point before the field exists.
  virtual void CreateBrowsePlayer();

  BaseCharacter* GetCharacterByCollider(const engine::Collider* collider) const;
  BaseCharacter* GetCharacterByColliderID(int colliderID) const;

  // The record chosen at the last start; nullptr before any start.
  const DifficultData* CurrentDifficultData() const;
  AIState GetAIState() const { return m_aiState; }
  float CurrentAIRefreshTime() const { return m_currentAIRefreshTime; }
  // Birth point of the player: the sixth, or the last of a shorter row.
  static int PlayerBirthIndex(int birthPointCount);

  void Describe(engine::FieldVisitor& v) override;

  engine::Ref<BasePlayerCharacter> m_player;
  std::vector<engine::Ref<BaseNpcCharacter>> m_npcs;
  std::unordered_map<std::int32_t, engine::Ref<BaseCharacter>> m_allColliders;
  // The player first, then the computer riders in array order; empty slots left out.
  std::vector<engine::Ref<BaseCharacter>> m_allCharacters;
  // Leader first; rewritten in place every frame while the player rides.
  std::vector<engine::Ref<BaseCharacter>> m_allCharactersByRanking;
  DifficultStyle m_difficultStyle = DifficultStyle::Simple;
  std::vector<DifficultData> m_difficultDatas;

 private:
  struct RankingEntry {
    float z = 0.0f;
    std::size_t index = 0;  // into m_allCharacters
  };
  void DestroyAllCharacter();
  void GeneralAllColliders();
  void Ranking();
  void UpdateNpcSpeed(BaseNpcCharacter& npc, const DifficultData& data) const;
  // `count` distinct integers of min … max-1 in random order. Past max-min the pool refills, so
  // riders beyond the tenth share tiers with earlier ones instead of reading past the pool.
  static std::vector<std::int32_t> RandomRepeat(int min, int max, int count);
  friend class RoleControllerTestAccess;

  int m_currentDifficultData = -1;  // index into m_difficultDatas
  AIState m_aiState = AIState::Start;
  float m_currentAIRefreshTime = 0.0f;
  std::vector<RankingEntry> m_rankingOrder;  // Ranking's scratch, kept between frames
};
