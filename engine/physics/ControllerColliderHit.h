#pragma once

#include <glm/vec3.hpp>

namespace engine {

class CharacterController;
class Collider;
class GameObject;

// One collider a character body touched during a move, delivered to the components of the body's
// object as OnControllerColliderHit. The pointers are valid during the call.
struct ControllerColliderHit {
  CharacterController* controller = nullptr;  // the body that moved
  Collider* collider = nullptr;               // what it touched
  glm::vec3 point{0.0f};                      // contact point, world space
  glm::vec3 normal{0.0f};                     // surface normal at the contact, facing the body
  glm::vec3 moveDirection{0.0f};              // unit direction of the whole move
  float moveLength = 0.0f;                    // distance travelled in the move up to the contact

  GameObject& GetGameObject() const;  // the touched collider's object
};

}  // namespace engine
