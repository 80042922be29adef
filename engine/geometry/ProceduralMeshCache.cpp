#include "engine/geometry/ProceduralMeshCache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "engine/geometry/ProceduralMesh.h"

namespace engine {
namespace {

// How a shape of this size stretches the one of size 1 along its axes; zero when it does not (a
// capsule's caps stay round, and a flat or mirrored size is no stretch).
glm::vec3 StretchOfUnit(std::string_view shape, const glm::vec3& size) {
  glm::vec3 stretch(0.0f);
  if (shape == "Box" || shape == "Wedge") stretch = size;
  else if (shape == "Cylinder") stretch = glm::vec3(size.x, size.y, size.x);  // round, by its diameter
  else if (shape == "Plane") stretch = glm::vec3(size.x, 1.0f, size.z);
  for (int axis = 0; axis < 3; ++axis)
    if (!(std::isfinite(stretch[axis]) && stretch[axis] > 0.0f)) return glm::vec3(0.0f);
  return stretch;
}

constexpr int kFewestSegments = 6;

// Round shapes get a variant with half the segments; 0 when they have too few to halve.
int CoarserSegments(std::string_view shape, int segments) {
  if (shape != "Cylinder" && shape != "Capsule") return 0;
  const int fewer = std::max(segments / 2, kFewestSegments);
  return fewer < segments ? fewer : 0;
}

// A polygon of n sides strays from its circle by r * (1 - cos(pi / n)); under a pixel while r
// is below this many pixels. The bounding radius the drawer measures is never smaller than r.
float UnderAPixelBelow(int segments) {
  return 1.0f / (1.0f - std::cos(std::numbers::pi_v<float> / static_cast<float>(segments)));
}

// A box's faces seen from each of the 27 regions around it; from inside, all of them.
std::vector<std::shared_ptr<const Mesh>> FacingBoxes(const glm::vec3& size) {
  std::vector<std::shared_ptr<const Mesh>> facing(27);
  for (int region = 0; region < 27; ++region) {
    unsigned faces = 0;
    for (int axis = 0, rest = region; axis < 3; ++axis, rest /= 3)
      if (rest % 3 != 1) faces |= 1u << (2 * axis + rest % 3 / 2);
    facing[region] = std::make_shared<const Mesh>(ProceduralMesh::BoxFaces(size, faces ? faces : 0x3Fu));
  }
  return facing;
}

}  // namespace

ProceduralMeshCache& ProceduralMeshCache::Instance() {
  static ProceduralMeshCache cache;
  return cache;
}

std::shared_ptr<const Mesh> ProceduralMeshCache::Get(std::string_view shape, const glm::vec3& size, int segments) {
  ProceduralMeshCache& cache = Instance();
  const glm::vec3 stretch = StretchOfUnit(shape, size);
  const bool stretched = stretch != glm::vec3(0.0f) && size != glm::vec3(1.0f);
  // Before the lock: the unit shape is an entry of its own.
  std::shared_ptr<const Mesh> unit = stretched ? Get(shape, glm::vec3(1.0f), segments) : nullptr;
  // A stretched shape is drawn as its unit one, whose variant serves every size.
  const int coarserSegments = stretched ? 0 : CoarserSegments(shape, segments);
  std::shared_ptr<const Mesh> coarser = coarserSegments ? Get(shape, size, coarserSegments) : nullptr;
  Key key{std::string(shape), std::bit_cast<std::uint32_t>(size.x), std::bit_cast<std::uint32_t>(size.y),
          std::bit_cast<std::uint32_t>(size.z), segments};
  std::lock_guard lock(cache.m_mutex);
  auto found = cache.m_meshes.find(key);
  if (found != cache.m_meshes.end())
    if (auto mesh = found->second.lock()) return mesh;
  std::shared_ptr<const Mesh> mesh = ProceduralMesh::ByName(shape, size, segments);
  if (!mesh) return nullptr;
  const bool box = shape == "Box" && !stretched;
  if (unit || coarser || box) {
    auto linked = std::make_shared<Mesh>(*mesh);
    if (unit) {
      linked->scaledFrom = std::move(unit);
      linked->scale = stretch;
    }
    if (coarser) {
      linked->coarser = std::move(coarser);
      linked->coarserBelowPixels = UnderAPixelBelow(coarserSegments);
    }
    if (box) linked->facing = FacingBoxes(size);
    mesh = std::move(linked);
  }
  if (found != cache.m_meshes.end()) found->second = mesh;
  else cache.m_meshes.emplace(std::move(key), mesh);
  if (cache.m_meshes.size() >= cache.m_pruneAt) cache.Prune();
  return mesh;
}

std::size_t ProceduralMeshCache::LiveCount() {
  ProceduralMeshCache& cache = Instance();
  std::lock_guard lock(cache.m_mutex);
  std::size_t live = 0;
  for (const auto& [key, mesh] : cache.m_meshes) live += mesh.expired() ? 0 : 1;
  return live;
}

// Drops the expired entries; the next prune waits until the map has doubled, so pruning costs
// O(1) per insertion however many shapes come and go.
void ProceduralMeshCache::Prune() {
  std::erase_if(m_meshes, [](const auto& entry) { return entry.second.expired(); });
  m_pruneAt = std::max<std::size_t>(64, 2 * m_meshes.size());
}

}  // namespace engine
