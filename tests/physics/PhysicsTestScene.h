#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "tests/support/EngineTest.h"

// Writes every physics report its object receives into a journal, as "label event other".
class ReportProbe : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override { Write("enter", other); }
  void OnTriggerExit(engine::Collider& other) override { Write("exit", other); }
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override {
    hits.push_back(hit);
    Write("hit", *hit.collider);
  }

  std::string label;
  std::vector<std::string>* journal = nullptr;
  std::vector<engine::ControllerColliderHit> hits;

 private:
  void Write(const char* event, engine::Collider& other) {
    if (journal) journal->push_back(label + " " + event + " " + other.GetGameObject().GetName());
  }
};

// Drives a character body as the riders do, once per fixed step: a level velocity, gravity while
// airborne, nothing downward while grounded, and an optional launch.
class TestRider : public engine::Component {
 public:
  void FixedUpdate() override {
    const float dt = engine::Time::DeltaTime();
    if (launch > 0.0f) {
      verticalSpeed = launch;
      launch = 0.0f;
    } else if (body->IsGrounded()) {
      verticalSpeed = 0.0f;
    } else {
      verticalSpeed -= gravity * dt;
    }
    body->Move(glm::vec3(velocity.x * dt, verticalSpeed * dt, velocity.z * dt));
    feet.push_back(GetTransform().Position());
    grounded.push_back(body->IsGrounded());
    velocities.push_back(body->GetVelocity());
  }

  engine::CharacterController* body = nullptr;
  glm::vec3 velocity{0.0f};
  float gravity = 9.81f;
  float verticalSpeed = 0.0f;
  float launch = 0.0f;
  std::vector<glm::vec3> feet;
  std::vector<bool> grounded;
  std::vector<glm::vec3> velocities;
};

// Runs the engine in frames of exactly one fixed step, with helpers to build scenery.
class PhysicsTest : public EngineTest {
 protected:
  static constexpr float kStep = engine::Time::kDefaultFixedStepSeconds;

  void Step(int count = 1) { RunFrames(count, kStep); }

  // A box collider of `size` centred at `center`, rotated by `eulerDegrees`.
  engine::BoxCollider& MakeBox(const std::string& name, const glm::vec3& center, const glm::vec3& size,
                               const glm::vec3& eulerDegrees = glm::vec3(0.0f), int layer = 0, bool trigger = false) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->SetLayer(layer);
    object->GetTransform().SetPosition(center);
    object->GetTransform().SetEulerAngles(eulerDegrees);
    auto* box = object->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return *box;
  }

  // The floor most tests stand on: top face at y = 0, from z = -10 to z = 40.
  engine::BoxCollider& MakeFloor() { return MakeBox("Floor", glm::vec3(0, -0.5f, 15), glm::vec3(20, 1, 50)); }

  // A capsule 2 high and 0.5 in radius whose object position is at its feet, with a rider.
  TestRider& MakeRider(const std::string& name, const glm::vec3& feet) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->GetTransform().SetPosition(feet);
    auto* body = object->AddComponent<engine::CharacterController>();
    body->SetCenter(glm::vec3(0, 1, 0));
    auto* rider = object->AddComponent<TestRider>();
    rider->body = body;
    return *rider;
  }

  ReportProbe& AddProbe(engine::GameObject& object, std::string label) {
    auto* probe = object.AddComponent<ReportProbe>();
    probe->label = std::move(label);
    probe->journal = &journal;
    return *probe;
  }

  std::vector<std::string> journal;
};
