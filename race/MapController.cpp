/*
 * Lays a track as clones of template pieces along z and keeps the lookup from collider IDs to
 * elements. The order of the steps is forced: the start scenery's depth gives the start z, the
 * background run laid from there gives the end z, and the path pieces then fill the space between.
 * The registry is built once the pieces stand, and the elements are set up from it. A reset calls
 * the old elements first, replaces the background and path pieces, moves the end scenery and
 * registers again.
 */
#include "race/MapController.h"

#include <algorithm>
#include <string>

#include "engine/assets/ObjectTemplate.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/random/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"

namespace {

// The element list and the collider map are sized once so that building a track never grows them.
constexpr std::size_t kRegistryCapacity = 1024;
constexpr std::size_t kBirthPointCount = 8;

const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

// The box around the renderers of `piece` and its active descendants, grown from the first one's.
bool RendererBounds(const engine::GameObject& piece, engine::Bounds& bounds) {
  bool found = false;
  piece.ForEachInTree(
      [&](engine::GameObject& object) {
        for (const auto& component : object.Components()) {
          const auto* renderer = dynamic_cast<const engine::MeshRenderer*>(component.get());
          if (!renderer) continue;
          const engine::Bounds box = renderer->GetBounds();
          if (!found) bounds = box;
          found = true;
          bounds.Encapsulate(box.min);
          bounds.Encapsulate(box.max);
        }
      },
      /*includeInactive=*/false);
  return found;
}

const std::string& PathOf(const engine::ObjectTemplate* source) {
  static const std::string kNone;
  return source ? source->ResourcePath() : kNone;
}

}  // namespace

MapController::MapController() : m_birthPoints(kBirthPointCount) {
  m_allElements.reserve(kRegistryCapacity);
  m_allColliders.reserve(kRegistryCapacity);
}

void MapController::Describe(engine::FieldVisitor& v) {
  v("m_birthPoints", m_birthPoints);
  v("m_browseBirthPoint", m_browseBirthPoint);
  v("CurrentLevelResources", CurrentLevelResources);
  v("EnableDebug", EnableDebug);
}

void MapController::OnInit() {
  const LevelSettings* level = CurrentLevelResources.Get().get();
  // These three templates are dereferenced further on without another test. The piece lists may be
  // empty, which the generators handle.
  if (!level || !level->StartBackgroundItem || !level->EndBackgroundItem || !level->EndPathItem) {
    engine::Log::Error("MapController: the level settings with the start, end and end path templates are missing");
    return;
  }
  m_reportedUnmeasurable.clear();

  engine::GameObject* start = Clone(level->StartBackgroundItem, glm::vec3(0.0f), kNoRotation, nullptr);
  m_StartBackgroundItem = start;
  const engine::Bounds startBounds = GetMapItemBounds(*start, level->StartBackgroundItem.Path());
  // This piece must be the first entry and the far end piece the second, because GetTrackPieces
  // tells end path pieces from random ones by index.
  m_PathItems.emplace_back(Clone(level->EndPathItem, glm::vec3(0.0f), kNoRotation, &m_pathSources));
  // Extents are half sizes: 10 along z means a depth of 20, so the track starts at z = 20.
  m_PathItemStartZPosition = 2.0f * startBounds.Extents().z;
  m_PathItemEndZPosition = RandomlyGenerateMapItems(level->BackgroundMapItemList, level->MaxMapItemCount,
                                                    m_BackgroundMapItems, m_PathItemStartZPosition);

  const glm::vec3 endPosition(0.0f, 0.0f, m_PathItemEndZPosition);
  m_EndBackgroundItem = Clone(level->EndBackgroundItem, endPosition, kNoRotation, nullptr);
  PlaceFarEndAndPathItems(endPosition);

  GeneralAllColliders();
  for (const auto& element : m_allElements)
    if (element) element->OnInit();
}

void MapController::OnReset() {
  const LevelSettings* level = CurrentLevelResources.Get().get();
  if (!level || !m_StartBackgroundItem || !m_EndBackgroundItem) {
    engine::Log::Error("MapController: OnReset before a track was built");
    return;
  }
  m_reportedUnmeasurable.clear();

  // Has to come before the destruction below, while the elements of the old background and path
  // pieces still exist.
  for (const auto& element : m_allElements)
    if (element) element->OnReset();

  engine::GameObject::DestroyImmediate(m_BackgroundMapItems);
  m_BackgroundMapItems.clear();
  m_backgroundSources.clear();
  m_PathItemEndZPosition = RandomlyGenerateMapItems(level->BackgroundMapItemList, level->MaxMapItemCount,
                                                    m_BackgroundMapItems, m_PathItemStartZPosition);

  engine::Transform& end = m_EndBackgroundItem->GetTransform();
  glm::vec3 endPosition = end.Position();
  // The end scenery is moved, not cloned again, and keeps its x and y; the far end path piece is
  // then placed from the same point.
  endPosition.z = m_PathItemEndZPosition;
  end.SetPosition(endPosition);

  engine::GameObject::DestroyImmediate(m_PathItems);
  m_PathItems.clear();
  m_pathSources.clear();
  m_PathItems.emplace_back(Clone(level->EndPathItem, glm::vec3(0.0f), kNoRotation, &m_pathSources));
  PlaceFarEndAndPathItems(endPosition);

  GeneralAllColliders();
  // Elements on the kept start and end scenery get OnInit again here, so an element's set-up must
  // bear repeating after OnReset.
  for (const auto& element : m_allElements)
    if (element) element->OnInit();
}

void MapController::PlaceFarEndAndPathItems(const glm::vec3& endPosition) {
  const LevelSettings& level = *CurrentLevelResources.Get();
  // The template's own position is added to the end position: a template at z = 5 and a track end
  // at z = 200 put this copy at z = 205.
  const glm::vec3 offset = level.EndPathItem->Root().GetTransform().LocalPosition();
  m_PathItems.emplace_back(Clone(level.EndPathItem, offset + endPosition, kNoRotation, &m_pathSources));
  RandomlyGeneratePathItems(level.NormalPathItemList, level.ObstaclePathItemList, level.PathItemRandomProbability,
                            m_PathItemStartZPosition, level.PathItemMinInterval, level.PathItemMaxInterval,
                            level.PathWidth, m_PathItems);
}

void MapController::OnUpdate(float deltaTime, float unscaledDeltaTime) {
  // Through the references: an element destroyed meanwhile reads as null and is passed over.
  for (std::size_t i = 0; i < m_allElements.size(); ++i)
    if (BaseElement* element = m_allElements[i].Get()) element->OnUpdate(deltaTime, unscaledDeltaTime);
}

void MapController::OnPause(bool pause) {
  for (std::size_t i = 0; i < m_allElements.size(); ++i)
    if (BaseElement* element = m_allElements[i].Get()) element->OnPause(pause);
}

BaseElement* MapController::GetElementByCollider(const engine::Collider* collider) const {
  return collider ? GetElementByColliderID(collider->GetInstanceID()) : nullptr;
}

BaseElement* MapController::GetElementByColliderID(int colliderID) const {
  const auto it = m_allColliders.find(colliderID);
  return it == m_allColliders.end() ? nullptr : it->second.Get();
}

// `piece` must be set. A caller that passes `sources` has to append the clone to the matching
// piece list, since the two are paired by index.
engine::GameObject* MapController::Clone(const LevelSettings::PieceTemplate& piece, const glm::vec3& position,
                                         const glm::quat& rotation, std::vector<const engine::ObjectTemplate*>* sources) {
  const engine::ObjectTemplate& source = *piece.Get();
  if (sources) sources->push_back(&source);
  return engine::GameObject::Instantiate(source.Root(), position, rotation);
}

float MapController::RandomlyGenerateMapItems(const Templates& templates, int count,
                                              std::vector<engine::Ref<engine::GameObject>>& items, float z) {
  const int templateCount = static_cast<int>(templates.size());
  // With fewer than two templates or no count there is no background run: the end z equals the
  // start z and the track length is 0.
  if (templateCount < 2 || count < 1) return z;
  int previous = -1;
  for (int i = 0; i < count; ++i) {
    int index = engine::Random::Range(0, templateCount);
    // A repeated draw moves on to the next template: with 4 templates, a second 3 becomes (3 + 1)
    // % 4 = 0. Neighbours therefore never share a list index.
    if (index == previous) index = (previous + 1) % templateCount;
    const auto& piece = templates[static_cast<std::size_t>(index)];
    // The template's own x, y and rotation at the run's z; only the depth of the clone is used.
    const engine::Transform& pose = piece->Root().GetTransform();
    const glm::vec3 position(pose.LocalPosition().x, pose.LocalPosition().y, z);
    engine::GameObject* clone = Clone(piece, position, pose.LocalRotation(), &m_backgroundSources);
    // The next piece is placed one full depth further on: from z = 20, pieces 30 and 20 deep are
    // placed at 20 and 50, and the run ends at 70.
    z += 2.0f * GetMapItemBounds(*clone, piece.Path()).Extents().z;
    items.emplace_back(clone);
    previous = index;
  }
  return z;
}

float MapController::RandomlyGeneratePathItems(const Templates& normal, const Templates& obstacles,
                                               float randomProbability, float z, float minInterval, float maxInterval,
                                               float pathWidth, std::vector<engine::Ref<engine::GameObject>>& items) {
  if (normal.empty() && obstacles.empty()) return z;
  for (;;) {
    const float r = engine::Random::Value();
    const Templates& list = r < randomProbability ? (normal.empty() ? obstacles : normal)
                                                  : (obstacles.empty() ? normal : obstacles);
    const auto& piece = list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    // Measured on the template, so a piece that does not fit leaves no clone to destroy. The first
    // misfit ends the run, even if a shorter piece would still fit.
    const glm::vec3 extents = GetMapItemBounds(piece->Root(), piece.Path()).Extents();
    // The largest gap decides: a piece goes in only if it fits even with that gap.
    if (z + 2.0f * extents.z + maxInterval > m_PathItemEndZPosition) return z;

    const float gap = engine::Random::Range(minInterval, maxInterval);
    // The sideways shift uses only the width the piece leaves free: a track 7.75 wide and a piece
    // 1.75 wide leave 6, so x lies between -3 and 3. A piece wider than the track gets x = 0.
    const float room = std::max(0.0f, pathWidth - 2.0f * extents.x);
    const float across = engine::Random::Range(-0.5f, 0.5f);
    // The gap lies before the piece: from z = 20, with a half depth of 2 and a gap of 4, the
    // centre is at 26 and the next piece counts from 28.
    const float centre = z + extents.z + gap;
    // The test below is written as a negation so that a NaN edge ends the run as well as one that
    // does not advance.
    const float farEdge = centre + extents.z;
    // A flat piece with no gap would be placed at the same z for ever.
    if (!(farEdge > z)) {
      engine::Log::Error("MapController: path piece \"" + piece.Path() +
                         "\" does not move the track on (depth 0 and a gap of at most 0); no more path pieces placed");
      return z;
    }
    // Cloned where it goes (cloning draws nothing): clones made first at the template's place
    // would all meet there, and the physics world would pair every loose part with every other.
    items.emplace_back(Clone(piece, glm::vec3(room * across, 0.0f, centre), piece->Root().GetTransform().LocalRotation(),
                             &m_pathSources));
    z = farEdge;
  }
}

engine::Bounds MapController::GetMapItemBounds(const engine::GameObject& piece, std::string_view templatePath) {
  engine::Bounds bounds;
  if (RendererBounds(piece, bounds)) return bounds;

  if (std::find(m_reportedUnmeasurable.begin(), m_reportedUnmeasurable.end(), templatePath) ==
      m_reportedUnmeasurable.end()) {
    // The list keeps a view, not a copy, so the text behind `templatePath` must live until the
    // next build clears the list.
    m_reportedUnmeasurable.push_back(templatePath);
    engine::Log::Error("MapController: piece template \"" + std::string(templatePath) +
                       "\" has no renderer; measured as a box of size 0");
  }
  // A box of size 0 lets the build go on; in the background run the next piece is then placed at
  // the same z.
  const glm::vec3 at = piece.GetTransform().Position();
  return engine::Bounds{at, at};
}

void MapController::GeneralAllColliders() {
  m_allColliders.clear();
  m_allElements.clear();
  RegisterPiece(m_StartBackgroundItem);
  RegisterPiece(m_EndBackgroundItem);
  for (const auto& item : m_BackgroundMapItems) RegisterPiece(item);
  for (const auto& item : m_PathItems) RegisterPiece(item);
}

void MapController::RegisterPiece(const engine::Ref<engine::GameObject>& piece) {
  engine::GameObject* root = piece.Get();
  if (!root) return;
  // Only an element on the piece's root is looked for, and it takes charge of the colliders on all
  // active objects below it. Without one the piece stays unregistered and looking up its colliders
  // gives null.
  BaseElement* element = root->GetComponent<BaseElement>();
  if (!element) return;
  m_allElements.emplace_back(element);
  root->ForEachInTree(
      [&](engine::GameObject& object) {
        for (const auto& component : object.Components())
          if (const auto* collider = dynamic_cast<const engine::Collider*>(component.get()))
            m_allColliders[collider->GetInstanceID()] = element;
      },
      /*includeInactive=*/false);
}

std::vector<TrackPiece> MapController::GetTrackPieces() const {
  std::vector<TrackPiece> pieces;
  const LevelSettings* level = CurrentLevelResources.Get().get();
  auto add = [&](const char* role, const engine::Ref<engine::GameObject>& item, const std::string& templatePath) {
    const engine::GameObject* object = item.Get();
    if (!object) return;
    TrackPiece piece;
    piece.role = role;
    piece.templatePath = templatePath;
    piece.position = object->GetTransform().Position();
    engine::Bounds bounds;
    piece.size = RendererBounds(*object, bounds) ? bounds.Size() : glm::vec3(0.0f);
    pieces.push_back(std::move(piece));
  };
  // The start and end scenery are cloned without a source list, so their paths are read from the
  // current settings.
  add("start", m_StartBackgroundItem, level ? level->StartBackgroundItem.Path() : std::string());
  add("end", m_EndBackgroundItem, level ? level->EndBackgroundItem.Path() : std::string());
  for (std::size_t i = 0; i < m_BackgroundMapItems.size(); ++i)
    add("background", m_BackgroundMapItems[i], PathOf(i < m_backgroundSources.size() ? m_backgroundSources[i] : nullptr));
  for (std::size_t i = 0; i < m_PathItems.size(); ++i)
    add(i < 2 ? "end path" : "path", m_PathItems[i], PathOf(i < m_pathSources.size() ? m_pathSources[i] : nullptr));
  return pieces;
}
