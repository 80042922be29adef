#pragma once

namespace engine {

// Registers the scene components of engine/physics under their JSON type names (BoxCollider,
// SphereCollider, CapsuleCollider, MeshCollider, CharacterController, Rigidbody).
void RegisterPhysicsComponents();

}  // namespace engine
