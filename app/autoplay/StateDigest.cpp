/*
 * Hashes the controller's state and then each rider's pose and ranking, in roster order, into one
 * 64-bit value. The order of the words matters: the same riders listed differently give another
 * digest.
 */
#include "app/autoplay/StateDigest.h"

#include <bit>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "race/GameController.h"
#include "riders/BaseCharacter.h"
#include "screens/RaceField.h"

namespace {

// FNV-1a, fed 32-bit words.
class Fnv {
 public:
  // Feeds the low byte first by shifting, so the result does not depend on the machine's byte
  // order.
  void Add(std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      m_hash ^= (word >> (8 * i)) & 0xFFu;
      m_hash *= 0x100000001B3ull;
    }
  }
  // Hashes the exact bits, so even 0.0 and -0.0 differ.
  void Add(float value) { Add(std::bit_cast<std::uint32_t>(value)); }
  std::uint64_t Value() const { return m_hash; }

 private:
  std::uint64_t m_hash = 0xCBF29CE484222325ull;
};

}  // namespace

std::uint64_t StateDigest::Now() {
  Fnv hash;
  const GameController* controller = GameController::TheController();
  // The added 1 keeps a state valued 0 apart from having no controller.
  hash.Add(static_cast<std::uint32_t>(controller ? static_cast<int>(controller->GetState()) + 1 : 0));
  for (const BaseCharacter* rider : RaceField::AllCharacters()) {
    if (!rider) continue;
    const engine::Transform& transform = rider->GetTransform();
    const glm::vec3 p = transform.Position();
    const glm::quat q = transform.Rotation();
    for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) hash.Add(v);
    hash.Add(static_cast<std::uint32_t>(rider->GetRanking()));
  }
  return hash.Value();
}
