/*
 * Keeps a list of the box's rigid bodies and, on a rider's contact, gives those in reach a
 * horizontal velocity, reports the ParcelBox effect and speeds up a rider whose mount is grounded.
 * OnInit has to run first, as an empty list throws nothing.
 */
#include "race/ExpressBoxTrigger.h"

#include <glm/geometric.hpp>

#include "engine/physics/CharacterController.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "riders/BaseCharacter.h"
#include "riders/RiderEvents.h"

void ExpressBoxTrigger::Describe(engine::FieldVisitor& v) {
  v("m_intensity", m_intensity);
  v("m_radius", m_radius);
  v("m_speedData", m_speedData);
  v("m_burstParticle", m_burstParticle);
}

void ExpressBoxTrigger::OnInit() {
  // OnInit runs again after each rebuild, so without this the parts would be listed twice.
  m_rigidboys.clear();
  for (engine::Rigidbody* body : GetGameObject().GetComponentsInChildren<engine::Rigidbody>()) m_rigidboys.emplace_back(body);
}

void ExpressBoxTrigger::OnCollisionEnterHandler(BaseCharacter& character, const engine::ControllerColliderHit& hit) {
  const glm::vec3 rider = character.GetTransform().Position();
  // The reach is measured from the character but the direction from the controller that made the
  // hit, falling back to the character when the hit names none.
  const glm::vec3 body = hit.controller ? hit.controller->GetTransform().Position() : rider;
  bool thrown = false;
  for (const auto& part : m_rigidboys) {
    engine::Rigidbody* rigidbody = part.Get();
    if (!rigidbody) continue;
    const glm::vec3 position = rigidbody->GetTransform().Position();
    if (glm::distance(position, rider) > m_radius) continue;
    // Height is dropped before normalising. An offset of (1.2, 0.5, 1.6) has a horizontal length
    // of 2, giving the direction (0.6, 0, 0.8) and, at intensity 600, a velocity of (360, 0, 480).
    glm::vec3 away = position - body;
    away.y = 0.0f;
    const float length = glm::length(away);
    // A part straight above the body has no horizontal way out; it is stopped rather than sent
    // off with a direction of NaN.
    away = length > 1e-5f ? away / length : glm::vec3(0.0f);
    rigidbody->SetVelocity(away * m_intensity);
    thrown = true;
  }
  if (engine::ParticleEffect* burst = m_burstParticle.Get(); burst && thrown) burst->Burst();
  RiderEvents::Effect(character, RiderEffect::ParcelBox);
  BaseMount* mount = character.m_mount.Get();
  if (mount && mount->IsGrounded()) character.RangeSpeed(m_speedData);
}
