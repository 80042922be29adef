/*
 * Hands each concrete physics component type to the scene's component registry, one template
 * instantiation per class, in a single call that keeps no state here.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterPhysicsComponents() {
  // The string is independent of the C++ class name, so renaming a class must leave it alone or
  // JSON using it stops matching.
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
  ComponentRegistry::Register<SphereCollider>("SphereCollider");
  ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
  ComponentRegistry::Register<MeshCollider>("MeshCollider");
  ComponentRegistry::Register<CharacterController>("CharacterController");
  ComponentRegistry::Register<Rigidbody>("Rigidbody");
}

}  // namespace engine
