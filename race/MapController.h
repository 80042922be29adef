#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/core/Ref.h"
#include "engine/geometry/Bounds.h"
#include "engine/scene/Component.h"
#include "race/BaseElement.h"
#include "race/IController.h"
#include "race/LevelSettings.h"
#include "race/TrackPiece.h"

namespace engine {
class Collider;
class GameObject;
class ObjectTemplate;
}  // namespace engine

// Builds the straight race track along +z from the level's piece templates, rebuilds it for every
// race, and is the registry that maps each collider of a placed piece to the element in charge.
class MapController : public engine::Component, public IController {
 public:
  MapController();

  // Builds the first track.
  void OnInit() override;
  // Resets the elements and rebuilds the track; the start and end scenery stay.
  void OnReset() override;
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  void OnStartGame() override {}
  void OnWin(WinType) override {}
  void OnFail(FailType) override {}
  void OnPause(bool pause) override;

  // The element in charge of `collider`; nullptr for none or an unregistered collider.
  BaseElement* GetElementByCollider(const engine::Collider* collider) const;
  BaseElement* GetElementByColliderID(int colliderID) const;
  // z where the track starts.
  float GetStartPosition() const { return m_PathItemStartZPosition; }
  float GetMapLength() const { return m_PathItemEndZPosition - m_PathItemStartZPosition; }
  // Every placed piece: start and end scenery, background run, then the path pieces in order.
  std::vector<TrackPiece> GetTrackPieces() const;

  void Describe(engine::FieldVisitor& v) override;

  // Start positions of the riders (only their world positions are used).
  std::vector<engine::Ref<engine::GameObject>> m_birthPoints;
  engine::Ref<engine::GameObject> m_browseBirthPoint;
  std::vector<engine::Ref<BaseElement>> m_allElements;
  std::unordered_map<std::int32_t, engine::Ref<BaseElement>> m_allColliders;
  engine::AssetRef<LevelSettings> CurrentLevelResources;
  engine::Ref<engine::GameObject> m_StartBackgroundItem;
  engine::Ref<engine::GameObject> m_EndBackgroundItem;
  std::vector<engine::Ref<engine::GameObject>> m_BackgroundMapItems;
  // The two end path pieces first, then the random ones in placement order.
  std::vector<engine::Ref<engine::GameObject>> m_PathItems;
  float m_PathItemStartZPosition = 0.0f;
  float m_PathItemEndZPosition = -1.0f;
  // Editor-only drawing of the scenery bounds; no effect on the game.
  bool EnableDebug = true;

 private:
  using Templates = std::vector<LevelSettings::PieceTemplate>;

  // Places `count` background pieces from z on; returns the z after them.
  float RandomlyGenerateMapItems(const Templates& templates, int count, std::vector<engine::Ref<engine::GameObject>>& items,
                                 float z);
  // Places path pieces from z on until the next one would pass the track's end; returns the z
  // after the last one.
  float RandomlyGeneratePathItems(const Templates& normal, const Templates& obstacles, float randomProbability, float z,
                                  float minInterval, float maxInterval, float pathWidth,
                                  std::vector<engine::Ref<engine::GameObject>>& items);
  // World box around the renderers of `piece` and its active descendants. A piece without
  // renderers is a zero-size box at its position, with an error line naming `templatePath`.
  engine::Bounds GetMapItemBounds(const engine::GameObject& piece, std::string_view templatePath);
  void GeneralAllColliders();
  void RegisterPiece(const engine::Ref<engine::GameObject>& piece);
  // The far end path piece at the end scenery's position, then the random path pieces.
  void PlaceFarEndAndPathItems(const glm::vec3& endPosition);
  engine::GameObject* Clone(const LevelSettings::PieceTemplate& piece, const glm::vec3& position, const glm::quat& rotation,
                            std::vector<const engine::ObjectTemplate*>* sources);

  // Template of each placed background and path piece, in the order of the lists above.
  std::vector<const engine::ObjectTemplate*> m_backgroundSources;
  std::vector<const engine::ObjectTemplate*> m_pathSources;
  // Templates already reported as unmeasurable during this build, so the error is written once.
  std::vector<std::string_view> m_reportedUnmeasurable;
};
