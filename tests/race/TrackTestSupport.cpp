/*
 * Judges a generated track by its finished state. CheckTrack walks the pieces in the order
 * GetTrackPieces gives and measures them against the level's settings, while CheckRegistry and
 * RegisteredColliderCount walk the live objects that Pieces collects. Both checks gather faults as
 * text instead of stopping at the first, so one run shows them together. CountScene tallies
 * objects and physics bodies, so that two moments can be compared.
 */
#include "tests/race/TrackTestSupport.h"

#include <cmath>

#include "engine/app/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "race/MapController.h"

namespace {

constexpr float kTolerance = 1e-3f;

std::string Num(float value) { return std::to_string(value); }

// The live pieces in registry order.
std::vector<const engine::GameObject*> Pieces(const MapController& map) {
  // CheckRegistry matches this order against m_allElements, so start, end, background and path
  // must stay in this sequence. An entry is null when its piece is gone; callers test for that.
  std::vector<const engine::GameObject*> pieces{map.m_StartBackgroundItem.Get(), map.m_EndBackgroundItem.Get()};
  for (const auto& item : map.m_BackgroundMapItems) pieces.push_back(item.Get());
  for (const auto& item : map.m_PathItems) pieces.push_back(item.Get());
  return pieces;
}

}  // namespace

TrackCheck CheckTrack(const MapController& map) {
  TrackCheck check;
  auto fault = [&](std::string text) { check.faults.push_back(std::move(text)); };
  const LevelSettings& level = *map.CurrentLevelResources.Get();
  const float start = map.m_PathItemStartZPosition;
  const float end = map.m_PathItemEndZPosition;
  // Negated so that a NaN on either side also counts as a fault.
  if (!(start <= end)) fault("start " + Num(start) + " after end " + Num(end));

  const std::vector<TrackPiece> pieces = map.GetTrackPieces();
  float z = start;
  const TrackPiece* previousBackground = nullptr;
  float previousFarEdge = start;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const TrackPiece& piece = pieces[i];
    const std::string where = piece.role + " piece " + std::to_string(i) + " (" + piece.templatePath + ")";
    if (piece.role == "background") {
      // A background piece's z is its near edge: pieces 50 and 30 long from start 0 must stand at
      // 0 and 50, and the run ends at 80.
      if (std::abs(piece.position.z - z) > kTolerance) fault(where + " at z " + Num(piece.position.z) + ", not " + Num(z));
      if (previousBackground && previousBackground->templatePath == piece.templatePath)
        fault(where + " from the same template as its neighbour");
      z += piece.size.z;
      previousBackground = &piece;
    } else if (piece.role == "path") {
      ++check.randomPathPieces;
      // A path piece's z is its centre: at 30 with length 10 it spans 25 to 35, and after a far
      // edge of 20 its gap is 5. The first gap counts from the track's start.
      const float nearEdge = piece.position.z - 0.5f * piece.size.z;
      const float farEdge = piece.position.z + 0.5f * piece.size.z;
      const float gap = nearEdge - previousFarEdge;
      if (gap < level.PathItemMinInterval - kTolerance || gap > level.PathItemMaxInterval + kTolerance)
        fault(where + " after a gap of " + Num(gap));
      // The piece must fit even with the widest gap before it: with a far edge of 94, a gap of 4
      // and a maximum of 6, the end must be at 96 or later.
      if (farEdge + (level.PathItemMaxInterval - gap) > end + kTolerance) fault(where + " reaches past the end");
      // A path 10 wide and a piece 4 wide leave 6, so x may reach 3 either way; a piece wider than
      // the path must stand in the middle.
      const float room = std::max(0.0f, level.PathWidth - piece.size.x);
      if (std::abs(piece.position.x) > 0.5f * room + kTolerance) fault(where + " at x " + Num(piece.position.x));
      if (piece.position.y != 0.0f) fault(where + " at y " + Num(piece.position.y));
      previousFarEdge = farEdge;
    }
  }
  if (std::abs(z - end) > kTolerance) fault("background run ends at " + Num(z) + ", the track at " + Num(end));
  return check;
}

std::vector<std::string> CheckRegistry(const MapController& map) {
  std::vector<std::string> faults;
  std::size_t expectedColliders = 0;
  std::size_t elementIndex = 0;
  for (const engine::GameObject* piece : Pieces(map)) {
    if (!piece) {
      faults.push_back("a placed piece is gone");
      continue;
    }
    const BaseElement* element = piece->GetComponent<BaseElement>();
    if (!element) continue;
    if (elementIndex >= map.m_allElements.size() || map.m_allElements[elementIndex].Get() != element)
      faults.push_back("element of " + piece->GetName() + " is not entry " + std::to_string(elementIndex));
    // Advances only for pieces with an element, since the others have no entry in m_allElements.
    ++elementIndex;
    for (const engine::Collider* collider : piece->GetComponentsInChildren<engine::Collider>(false)) {
      ++expectedColliders;
      if (map.GetElementByCollider(collider) != element)
        faults.push_back("collider on " + collider->GetGameObject().GetName() + " of " + piece->GetName() +
                         " does not lead to its element");
    }
  }
  // The loop starts from live pieces, so only these two counts show entries left over from pieces
  // that are gone.
  if (elementIndex != map.m_allElements.size())
    faults.push_back(std::to_string(map.m_allElements.size()) + " elements listed, " + std::to_string(elementIndex) +
                     " on live pieces");
  if (map.m_allColliders.size() != expectedColliders)
    faults.push_back(std::to_string(map.m_allColliders.size()) + " colliders registered, " +
                     std::to_string(expectedColliders) + " on live pieces");
  return faults;
}

std::size_t RegisteredColliderCount(const MapController& map) {
  // Counted on the live pieces, not read from m_allColliders; the two agree when CheckRegistry
  // finds no fault.
  std::size_t count = 0;
  for (const engine::GameObject* piece : Pieces(map))
    if (piece && piece->GetComponent<BaseElement>()) count += piece->GetComponentsInChildren<engine::Collider>(false).size();
  return count;
}

SceneCounts CountScene() {
  SceneCounts counts;
  engine::World::Current().ForEachLoadedScene([&](engine::Scene& scene) {
    for (const auto& root : scene.Roots()) root->ForEachInTree([&](engine::GameObject&) { ++counts.objects; });
  });
  counts.colliders = engine::Engine::Current().GetPhysics().ColliderCount();
  counts.rigidbodies = engine::Engine::Current().GetPhysics().RigidbodyCount();
  return counts;
}
