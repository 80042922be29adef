#pragma once

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

// The Bullet calls a physics world made during its steps, in order, so that a benchmark can
// issue the very same calls straight to Bullet and see what the engine adds on top. The
// pointers are Bullet's objects and shapes, opaque here. The entries keep their capacity when
// cleared, so a warm log records without allocating.
struct PhysicsQueryLog {
  enum class Kind : std::uint8_t {
    Ray,          // from → to against `mask`, triggers only with `trigger`
    Sweep,        // `shape` of `object` from → to, turned by `rotation`
    Penetration,  // `shape` of `object` placed at `from`: what it overlaps
    Overlap,      // `object`'s trigger overlaps (`trigger`: it is the trigger itself)
    Move,         // `object` posed at `from`, `rotation`, its bounds refreshed
  };
  struct Entry {
    Kind kind = Kind::Ray;
    const void* object = nullptr;
    const void* shape = nullptr;
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t mask = 0;
    bool trigger = false;
  };

  std::vector<Entry> entries;
  double simulationSeconds = 0.0;  // inside Bullet's own rigid-body step, which cannot be issued twice
  // Objects or shapes were made or destroyed since the log was cleared: its pointers may be stale.
  bool structureChanged = false;

  void Clear() {
    entries.clear();
    simulationSeconds = 0.0;
    structureChanged = false;
  }
};

}  // namespace engine
