/*
 * Holds what player and computer riders share: distances along the track, animation triggers and
 * the handling of contacts. Distances are measured on z against the current map, which is looked
 * up on each call. Contacts go to the track element that owns the collider, and that element
 * decides what happens to the rider.
 */
#include "riders/BaseCharacter.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/serialize/FieldVisitor.h"
#include "race/BaseElement.h"
#include "race/GameController.h"
#include "race/MapController.h"

namespace {

MapController* CurrentMap() {
  GameController* controller = GameController::TheController();
  return controller ? controller->GetMapController() : nullptr;
}

}  // namespace

BaseCharacter::BaseCharacter() : m_SpeedCurve(engine::AnimationCurve::Linear(-1.0f, 1.0f, 1.0f, 1.0f)) {}

void BaseCharacter::Describe(engine::FieldVisitor& v) {
  v("m_SpeedCurve", m_SpeedCurve);
  v("m_mount", m_mount);
}

float BaseCharacter::GetStartDistance() const {
  const MapController* map = CurrentMap();
  return GetTransform().Position().z - (map ? map->GetStartPosition() : 0.0f);
}

// Stays at 0 past the end: on a track of length 100, a rider 120 from the start has 0 left, not
// -20.
float BaseCharacter::GetFinishedDistance() const {
  const MapController* map = CurrentMap();
  return std::max(0.0f, (map ? map->GetMapLength() : 0.0f) - GetStartDistance());
}

float BaseCharacter::GetRacingProgress() const {
  const MapController* map = CurrentMap();
  const float length = map ? map->GetMapLength() : 0.0f;
  const float travelled = GetStartDistance();
  // A track without length is done as soon as the rider is past its start.
  if (length <= 0.0f) return travelled >= 0.0f ? 1.0f : 0.0f;
  // With the start at z 10 and a length of 200, a rider at z 60 has progress 50 / 200 = 0.25.
  // Riders still before the start get 0.
  return std::clamp(travelled / length, 0.0f, 1.0f);
}

bool BaseCharacter::TryPlayAnimation(const std::string& animationName) {
  BaseMount* mount = m_mount.Get();
  if (!mount) return false;
  // An attack animation is never cut short.
  if (mount->IsPlayingByName(BaseMount::AnimState::LeftAttack) ||
      mount->IsPlayingByName(BaseMount::AnimState::RightAttack))
    return false;
  mount->SetTrigger(animationName);
  return true;
}

// The speed change applies even when TryPlayAnimation refuses because an attack is playing or
// there is no mount.
void BaseCharacter::SetAttacked(const std::string& attackedAnimation, const SpeedData&) {
  HackChangeSpeed();
  TryPlayAnimation(attackedAnimation);
}

void BaseCharacter::OnCollisionEnterHit(const engine::ControllerColliderHit& hit) {
  MapController* map = CurrentMap();
  if (!map) return;
  // Colliders that belong to no track element are ignored here.
  if (BaseElement* element = map->GetElementByCollider(hit.collider)) element->OnCollisionEnterHandler(*this, hit);
}

void BaseCharacter::OnTriggerEnterHandler(engine::Collider& other) {
  MapController* map = CurrentMap();
  if (!map) return;
  if (BaseElement* element = map->GetElementByCollider(&other)) element->OnTriggerEnterHandler(*this, other);
}

BaseCharacter* BaseCharacter::CharacterOfCollider(const engine::Collider& collider) {
  // Climbs from the collider's object to the root, so the nearest enabled rider wins and colliders
  // on child objects work too.
  for (const engine::Transform* at = &collider.GetTransform(); at; at = at->GetParent()) {
    for (const auto& component : at->GetGameObject().Components()) {
      auto* rider = dynamic_cast<BaseCharacter*>(component.get());
      if (rider && rider->IsEnabled()) return rider;
    }
  }
  return nullptr;
}
