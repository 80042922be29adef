/*
 * Builds the riders from one template and runs them through a race. Creation fills m_player and
 * m_npcs and then derives the roster and the collider map from them, so those two must be rebuilt
 * whenever riders are replaced. Starting a race picks the difficulty record, connects the player
 * to touch input and hands out start speeds. From then on the frame update moves the riders, ranks
 * them by z and lets a small state machine set the computer riders' fixed speeds.
 */
#include "race/RoleController.h"

#include <algorithm>
#include <string>

#include "engine/assets/ObjectTemplate.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/random/SystemRandom.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "framework/DataName.h"
#include "framework/GameApp.h"
#include "framework/PlayerDataModule.h"
#include "race/CameraController.h"
#include "race/GameController.h"
#include "race/InputController.h"
#include "race/MapController.h"
#include "riders/BaseMount.h"

namespace {

const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

PlayerDataModule* PlayerData() {
  DataModuleManager* data = GameApp::Data();
  return data ? data->GetDataModule<PlayerDataModule>(static_cast<int>(DataName::PlayerDataModule)) : nullptr;
}

// Prefers the application's resource manager and falls back to the engine's own loader when
// GameApp has none. The result may be empty, which both creation methods check.
std::shared_ptr<engine::ObjectTemplate> RiderTemplate() {
  if (ResourcesManager* resources = GameApp::Resources())
    return resources->Load<engine::ObjectTemplate>(RoleController::kRiderTemplate);
  return engine::Resources::Load<engine::ObjectTemplate>(RoleController::kRiderTemplate);
}

MapController* Map() {
  GameController* controller = GameController::TheController();
  return controller ? controller->GetMapController() : nullptr;
}

// Keeps one rider component of the clone and removes the other.
template <class Keep, class Drop>
Keep* TakeRider(engine::GameObject& clone) {
  // The unwanted rider is removed at once, before the clone is initialised, so a search for a
  // BaseCharacter on this object meets only the one that is kept.
  if (Drop* other = clone.GetComponent<Drop>()) engine::GameObject::DestroyImmediate(other);
  Keep* rider = clone.GetComponent<Keep>();
  if (!rider) return nullptr;
  // BaseCharacter::CharacterOfCollider skips disabled riders, so the kept one has to be enabled to
  // be found by its contacts.
  rider->SetEnabled(true);
  rider->m_mount = clone.GetComponent<BaseMount>();
  return rider;
}

void SkinTo(BaseCharacter& rider, int index) {
  if (BaseMount* mount = rider.m_mount.Get()) mount->GetMountSkin().ToIndex(index);
}

}  // namespace

// A flat curve at 1: until the scene supplies another, pacing sets a rider to its full top speed
// at any distance.
RoleController::DifficultData::DifficultData() : m_curve(engine::AnimationCurve::Linear(-1.0f, 1.0f, 1.0f, 1.0f)) {}

void RoleController::DifficultData::Describe(engine::FieldVisitor& v) {
  v("m_curve", m_curve);
  v("m_startRunMinSpeed", m_startRunMinSpeed);
  v("m_startRunMaxSpeed", m_startRunMaxSpeed);
  v("m_minValue", m_minValue);
  v("m_maxValue", m_maxValue);
  v("m_duration", m_duration);
  v("m_startDistance", m_startDistance);
  v("m_FinishedDistance", m_FinishedDistance);
}

// One record per difficulty, indexed by the integer value of m_difficultStyle.
RoleController::RoleController() : m_difficultDatas(3) {}

void RoleController::Describe(engine::FieldVisitor& v) {
  v("m_difficultStyle", m_difficultStyle);
  v("m_difficultDatas", m_difficultDatas);
}

// Eight birth points give index 5, four give 3. With none the result is -1, which matches no
// point.
int RoleController::PlayerBirthIndex(int birthPointCount) { return std::min(5, birthPointCount - 1); }

// The range check covers both the -1 held before the first start and a list that has since become
// shorter than the chosen index.
const RoleController::DifficultData* RoleController::CurrentDifficultData() const {
  if (m_currentDifficultData < 0 || m_currentDifficultData >= static_cast<int>(m_difficultDatas.size())) return nullptr;
  return &m_difficultDatas[static_cast<std::size_t>(m_currentDifficultData)];
}

BaseCharacter* RoleController::GetCharacterByCollider(const engine::Collider* collider) const {
  return collider ? GetCharacterByColliderID(collider->GetInstanceID()) : nullptr;
}

// Uses find instead of operator[], so asking for an unknown collider yields nullptr and leaves no
// empty entry in the map.
BaseCharacter* RoleController::GetCharacterByColliderID(int colliderID) const {
  const auto it = m_allColliders.find(colliderID);
  return it == m_allColliders.end() ? nullptr : it->second.Get();
}

// Leaves m_player and m_npcs themselves alone; the creation methods that call it assign the new
// riders.
void RoleController::DestroyAllCharacter() {
  if (GameController* controller = GameController::TheController())
    if (InputController* input = controller->GetInputController()) {
      // OnStartGame binds these events to the player object, so they are cleared before that
      // object is destroyed. This drops every listener on the four events, not just the player's;
      // other subscribers have to add themselves again.
      input->m_onTouchDown.RemoveAllListeners();
      input->m_onTouch.RemoveAllListeners();
      input->m_onTouchMove.RemoveAllListeners();
      input->m_onTouchUp.RemoveAllListeners();
    }
  if (BasePlayerCharacter* player = m_player.Get()) {
    // Reset comes first, while the rider's object still exists.
    player->OnReset();
    engine::GameObject::Destroy(&player->GetGameObject());
  }
  for (const auto& slot : m_npcs)
    if (BaseNpcCharacter* npc = slot.Get()) {
      npc->OnReset();
      engine::GameObject::Destroy(&npc->GetGameObject());
    }
}

// Makes one clone per birth point. With eight points the player stands at index 5 and the computer
// riders fill slots 0 to 6. Here i counts points and k only computer riders, so the rider at point
// 6 is named npc_6 but has slot 5 and skin 6.
void RoleController::CreateCharacters() {
  DestroyAllCharacter();
  MapController* map = Map();
  const int count = map ? static_cast<int>(map->m_birthPoints.size()) : 0;
  m_player = nullptr;
  // The max keeps an empty row from turning -1 into a huge unsigned size.
  m_npcs.assign(static_cast<std::size_t>(std::max(0, count - 1)), engine::Ref<BaseNpcCharacter>());
  auto rider = RiderTemplate();
  if (!rider || count == 0) {
    // The tables are rebuilt even when nobody can be created, so lookups do not go on returning
    // riders of the previous field.
    GeneralAllColliders();
    return;
  }
  PlayerDataModule* playerData = PlayerData();
  const std::vector<std::string> names = playerData ? playerData->RandomNames(count - 1) : std::vector<std::string>{};
  const int playerIndex = PlayerBirthIndex(count);
  int k = 0;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* point = map->m_birthPoints[static_cast<std::size_t>(i)].Get();
    // An unset birth point still gets its rider, placed at the world origin.
    const glm::vec3 position = point ? point->GetTransform().Position() : glm::vec3(0.0f);
    engine::GameObject* clone = engine::GameObject::Instantiate(rider->Root(), position, kNoRotation);
    if (i == playerIndex) {
      clone->SetName("player");
      BasePlayerCharacter* player = TakeRider<BasePlayerCharacter, BaseNpcCharacter>(*clone);
      m_player = player;
      if (!player) continue;
      SkinTo(*player, 0);
      player->OnInit();
      player->m_data.m_name = playerData ? playerData->PlayerName() : std::string();
      player->m_data.m_skinIndex = 0;
    } else {
      clone->SetName("npc_" + std::to_string(i));
      BaseNpcCharacter* npc = TakeRider<BaseNpcCharacter, BasePlayerCharacter>(*clone);
      if (npc) {
        SkinTo(*npc, k + 1);
        // Fewer names than riders may come back, or none without player data; the remaining riders
        // get an empty name.
        npc->m_data.m_name = k < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(k)] : std::string();
        npc->m_data.m_skinIndex = k + 1;
        npc->OnInit();
      }
      // A clone without the computer rider component still uses up slot k, so the riders after it
      // keep their own name and skin numbers.
      m_npcs[static_cast<std::size_t>(k)] = npc;
      ++k;
    }
  }
  // Has to follow the loop, since the tables are built from m_player and the filled slots.
  GeneralAllColliders();
  if (GameController* controller = GameController::TheController())
    if (CameraController* camera = controller->GetCameraController(); camera && m_player) {
      camera->SetTarget(&m_player->GetGameObject());
      camera->SetLookAt(&m_player->GetGameObject());
    }
}

// Follows the same steps as CreateCharacters for a single rider. A missing map or browse point
// puts it at the origin; without a template no rider is made and the camera is not retargeted.
void RoleController::CreateBrowsePlayer() {
  DestroyAllCharacter();
  PlayerDataModule* playerData = PlayerData();
  auto rider = RiderTemplate();
  m_player = nullptr;
  MapController* map = Map();
  if (rider) {
    engine::GameObject* point = map ? map->m_browseBirthPoint.Get() : nullptr;
    const glm::vec3 position = point ? point->GetTransform().Position() : glm::vec3(0.0f);
    engine::GameObject* clone = engine::GameObject::Instantiate(rider->Root(), position, kNoRotation);
    clone->SetName("player");
    if (BasePlayerCharacter* player = TakeRider<BasePlayerCharacter, BaseNpcCharacter>(*clone)) {
      m_player = player;
      SkinTo(*player, 0);
      player->m_data.m_name = playerData ? playerData->PlayerName() : std::string();
      player->m_data.m_skinIndex = 0;
      player->OnInit();
    }
  }
  GeneralAllColliders();
  if (GameController* controller = GameController::TheController())
    if (CameraController* camera = controller->GetCameraController(); camera && m_player) {
      camera->SetTarget(&m_player->GetGameObject());
      camera->SetLookAt(&m_player->GetGameObject());
    }
}

void RoleController::GeneralAllColliders() {
  m_allColliders.clear();
  m_allCharacters.clear();
  // The player goes in first, and because Ranking is stable this gives the player the better place
  // when z is equal.
  if (m_player) m_allCharacters.emplace_back(m_player.Get());
  for (const auto& npc : m_npcs)
    if (npc) m_allCharacters.emplace_back(npc.Get());
  for (const auto& character : m_allCharacters) {
    BaseCharacter* rider = character.Get();
    // Visits the rider's whole object tree, so a contact with a collider on a child object leads
    // to the same rider as one on the root.
    rider->GetGameObject().ForEachInTree(
        [&](engine::GameObject& object) {
          for (engine::Collider* collider : object.GetComponents<engine::Collider>())
            m_allColliders[collider->GetInstanceID()] = rider;
        },
        false);
  }
  // Ranking refills both lists up to the roster's size; reserving that much here is what spares it
  // allocations during the race.
  m_allCharactersByRanking.reserve(m_allCharacters.size());
  m_rankingOrder.reserve(m_allCharacters.size());
}

std::vector<std::int32_t> RoleController::RandomRepeat(int min, int max, int count) {
  std::vector<std::int32_t> pool;
  std::vector<std::int32_t> result;
  // An empty range would leave the pool empty even after a refill, with nothing to draw from.
  if (max <= min || count <= 0) return result;
  result.reserve(static_cast<std::size_t>(count));
  engine::SystemRandom random;
  for (int i = 0; i < count; ++i) {
    // For the range 0 to 10 and a count of 12, the first ten draws use up each value once, then
    // the pool is refilled for the last two.
    if (pool.empty())
      for (int value = min; value < max; ++value) pool.push_back(value);
    const int at = random.Next(static_cast<int>(pool.size()));
    result.push_back(pool[static_cast<std::size_t>(at)]);
    pool.erase(pool.begin() + at);
  }
  return result;
}

// Needs the riders to exist already: it binds input to the current player and gives speeds to the
// current slots.
void RoleController::OnStartGame() {
  const int style = static_cast<int>(m_difficultStyle);
  if (style < 0 || style >= static_cast<int>(m_difficultDatas.size())) {
    engine::Log::Error("m_difficultDatas count <= " + std::to_string(style));
    // No record for this style: the first one keeps the race paced at all.
    m_currentDifficultData = m_difficultDatas.empty() ? -1 : 0;
  } else {
    m_currentDifficultData = style;
  }
  BasePlayerCharacter* player = m_player.Get();
  if (player) {
    if (GameController* controller = GameController::TheController())
      if (InputController* input = controller->GetInputController()) {
        // The handlers keep a pointer to this player object, which is why DestroyAllCharacter
        // clears them before replacing it.
        input->m_onTouchDown.AddListener(
            engine::Event<glm::vec3>::Handler::Bind<&BasePlayerCharacter::OnTouchDown>(player));
        input->m_onTouch.AddListener(engine::Event<glm::vec3>::Handler::Bind<&BasePlayerCharacter::OnTouch>(player));
        input->m_onTouchMove.AddListener(
            engine::Event<glm::vec3, glm::vec3>::Handler::Bind<&BasePlayerCharacter::OnTouchMove>(player));
        input->m_onTouchUp.AddListener(engine::Event<glm::vec3>::Handler::Bind<&BasePlayerCharacter::OnTouchUp>(player));
      }
    player->OnStartGame();
  }
  const DifficultData* data = CurrentDifficultData();
  // One tier is drawn per slot, empty ones included, so tiers[i] belongs to m_npcs[i].
  const std::vector<std::int32_t> tiers =
      RandomRepeat(0, kStartTierCount, static_cast<int>(m_npcs.size()));
  for (std::size_t i = 0; i < m_npcs.size(); ++i) {
    BaseNpcCharacter* npc = m_npcs[i].Get();
    if (!npc) continue;
    if (data) {
      const float min = static_cast<float>(data->m_startRunMinSpeed);
      const float range = static_cast<float>(data->m_startRunMaxSpeed - data->m_startRunMinSpeed);
      npc->m_fixedSpeedData.m_enable = true;
      // With the default speeds -2 and 2, tier 0 gives -2, tier 5 gives 0 and tier 9 gives 1.6.
      // The upper bound itself is not reached, because tiers end at 9 and are divided by 10.
      npc->m_fixedSpeedData.m_speed = min + range * static_cast<float>(tiers[i]) / static_cast<float>(kStartTierCount);
    }
    npc->OnStartGame();
  }
  // The timer counts only in the Run state, so the first pacing update comes m_duration seconds
  // after pacing begins, not after the start.
  m_aiState = AIState::Start;
  m_currentAIRefreshTime = 0.0f;
}

// All riders move before Ranking reads their positions, so places and pacing reflect the current
// frame.
void RoleController::OnUpdate(float deltaTime, float unscaledDeltaTime) {
  BasePlayerCharacter* player = m_player.Get();
  if (player) player->OnUpdate(deltaTime, unscaledDeltaTime);
  for (const auto& slot : m_npcs)
    if (BaseNpcCharacter* npc = slot.Get()) npc->OnUpdate(deltaTime, unscaledDeltaTime);
  // Once the player is neither idle nor running, the last places stand and the pacing timer stops,
  // while the riders themselves are still updated.
  if (!player || (player->m_state != PlayerState::Idle && player->m_state != PlayerState::Run)) return;
  Ranking();
  const DifficultData* data = CurrentDifficultData();
  if (!data) return;
  switch (m_aiState) {
    case AIState::Start:
      if (player->GetStartDistance() >= data->m_startDistance) m_aiState = AIState::Run;
      break;
    case AIState::Run:
      // Checked ahead of the timer, so no pacing update can follow in the frame that ends pacing.
      // The fixed speeds are switched off once, here; Finished then lasts until the next
      // OnStartGame.
      if (player->GetFinishedDistance() <= data->m_FinishedDistance) {
        for (const auto& slot : m_npcs)
          if (BaseNpcCharacter* npc = slot.Get()) npc->m_fixedSpeedData = FixedSpeedData{false, 0.0f};
        m_aiState = AIState::Finished;
        break;
      }
      m_currentAIRefreshTime += deltaTime;
      if (m_currentAIRefreshTime >= data->m_duration) {
        for (const auto& slot : m_npcs)
          if (BaseNpcCharacter* npc = slot.Get()) UpdateNpcSpeed(*npc, *data);
        // Restarts from zero and drops the overshoot: with a duration of 5, a frame that reaches
        // 5.02 does not shorten the next interval.
        m_currentAIRefreshTime = 0.0f;
      }
      break;
    case AIState::Finished:
      break;
  }
}

void RoleController::Ranking() {
  // Each rider's z read once, then an insertion sort on the kept buffer: stable (ties keep the
  // roster's order, the player first), and nothing allocated frame by frame.
  m_rankingOrder.clear();
  for (std::size_t i = 0; i < m_allCharacters.size(); ++i)
    if (const auto& character = m_allCharacters[i])
      m_rankingOrder.push_back({character->GetGameObject().GetTransform().Position().z, i});
  for (std::size_t k = 1; k < m_rankingOrder.size(); ++k) {
    const RankingEntry entry = m_rankingOrder[k];
    std::size_t at = k;
    // The strict comparison stops at an equal z, which keeps ties in order. For z values 10, 30,
    // 30 the resulting indices are 1, 2, 0.
    for (; at > 0 && m_rankingOrder[at - 1].z < entry.z; --at) m_rankingOrder[at] = m_rankingOrder[at - 1];
    m_rankingOrder[at] = entry;
  }
  m_allCharactersByRanking.clear();
  for (const RankingEntry& entry : m_rankingOrder) m_allCharactersByRanking.push_back(m_allCharacters[entry.index]);
  int place = 1;
  for (const auto& character : m_allCharactersByRanking) character->SetRanking(place++);
}

// Reads m_player without a check, so it may only be called while the player exists; OnUpdate
// returns earlier when there is none.
void RoleController::UpdateNpcSpeed(BaseNpcCharacter& npc, const DifficultData& data) const {
  const float d = npc.GetGameObject().GetTransform().Position().z - m_player->GetGameObject().GetTransform().Position().z;
  float x;
  if (d < data.m_minValue)
    x = -1.0f;
  else if (d > data.m_maxValue)
    x = 1.0f;
  else
    x = d / (data.m_maxValue - data.m_minValue);
  npc.m_fixedSpeedData.m_enable = true;
  // The curve gives a share of this rider's own top speed: a factor of 0.5 with a top speed of 20
  // sets 10.
  npc.m_fixedSpeedData.m_speed = data.m_curve.Evaluate(x) * npc.GetMaxSpeed();
}

// Replaces every rider object, so pointers to the old ones must not be kept across a reset. The
// new player receives no touches until OnStartGame binds it.
void RoleController::OnReset() {
  CreateCharacters();
  engine::Log::Info("OnRefresh");
}

void RoleController::OnPause(bool pause) {
  if (BasePlayerCharacter* player = m_player.Get()) player->OnPause(pause);
  for (const auto& slot : m_npcs)
    if (BaseNpcCharacter* npc = slot.Get()) npc->OnPause(pause);
}

// Computer riders receive the same result as the player, whatever their own place; OnFail works
// alike.
void RoleController::OnWin(WinType type) {
  if (BasePlayerCharacter* player = m_player.Get()) player->OnWin(type);
  for (const auto& slot : m_npcs)
    if (BaseNpcCharacter* npc = slot.Get()) npc->OnWin(type);
}

void RoleController::OnFail(FailType type) {
  if (BasePlayerCharacter* player = m_player.Get()) player->OnFail(type);
  for (const auto& slot : m_npcs)
    if (BaseNpcCharacter* npc = slot.Get()) npc->OnFail(type);
}
