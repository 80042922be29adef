#pragma once

#include "engine/scene/Component.h"
#include "race/ElementType.h"

namespace engine {
class Collider;
struct ControllerColliderHit;
}  // namespace engine

class BaseCharacter;

// The behaviour of one track piece, on the root object of its template. The track generator
// registers it with every collider under the piece and forwards the race phases to it; a rider
// that touches one of those colliders, or enters one of its trigger volumes, calls the handler
// with itself.
class BaseElement : public engine::Component {
 public:
  virtual ElementType GetElementType() const = 0;
  // After every build and rebuild of the track.
  virtual void OnInit() = 0;
  // Every frame; seconds of scaled and of unscaled time.
  virtual void OnUpdate(float deltaTime, float unscaledDeltaTime) = 0;
  virtual void OnPause(bool pause) = 0;
  // Before a rebuild replaces the track.
  virtual void OnReset() = 0;
  // The rider's body touched one of the piece's colliders during its move.
  virtual void OnCollisionEnterHandler(BaseCharacter& character, const engine::ControllerColliderHit& hit) = 0;
  // The rider's body entered the trigger volume `other` of the piece.
  virtual void OnTriggerEnterHandler(BaseCharacter& character, engine::Collider& other) = 0;
};
