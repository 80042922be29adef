#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "race/LayerName.h"
#include "riders/BaseNpcCharacter.h"
#include "riders/BasePlayerCharacter.h"
#include "riders/BikeMount.h"

// A rider stand-in on a real bike: every fixed step it rides its mount's body forward at a fixed
// speed, falls under gravity in the air and takes a pending jump as its vertical speed, and it
// writes what the track does to it ("Jump 5", "RangeSpeed 2.5 for 1", "StateEnter 3", ...) into
// its journal. The engine's contact and trigger reports reach it through the real rider base.
template <class Base>
class RiderStandIn : public Base {
 public:
  void FixedUpdate() override {
    BaseMount* mount = this->m_mount.Get();
    if (!mount || !riding) return;
    const float dt = engine::Time::DeltaTime();
    if (m_pendingJump > 0.0f) {
      verticalSpeed = m_pendingJump;
      m_pendingJump = 0.0f;
    } else if (mount->IsGrounded()) {
      verticalSpeed = -1.0f;  // pressed onto the ground, so the body stays grounded
    } else {
      verticalSpeed -= 9.81f * dt;
    }
    mount->Move(glm::vec3(0.0f, verticalSpeed * dt, speed * dt));
    highest = std::max(highest, this->GetTransform().Position().y);
  }

  void OnReset() override {}
  void OnPause(bool) override {}
  void OnWin(WinType) override { journal.push_back("OnWin"); }
  void OnFail(FailType) override { journal.push_back("OnFail"); }
  float GetMaxSpeed() const override { return speed; }
  void Jump(float jumpingPower) override {
    journal.push_back("Jump " + Number(jumpingPower));
    m_pendingJump = jumpingPower;
  }
  void HackChangeSpeed() override { journal.push_back("HackChangeSpeed"); }
  void Rollover(RolloverType type) override { journal.push_back("Rollover " + std::to_string(static_cast<int>(type))); }
  void RangeSpeed(const SpeedData& data) override {
    journal.push_back("RangeSpeed " + Number(data.m_speed) + " for " + Number(data.m_time));
    effects.push_back(data);
  }

  std::vector<std::string> journal;
  std::vector<SpeedData> effects;
  std::vector<std::string> contacts;  // the objects of the colliders its body touched, in order
  // Runs on each contact of the body's move, just before the contact is routed to the track.
  std::function<void(const engine::ControllerColliderHit&)> beforeContact;
  float speed = 6.0f;
  float verticalSpeed = 0.0f;
  float highest = -1e9f;
  bool riding = true;

 protected:
  void OnCollisionEnterHit(const engine::ControllerColliderHit& hit) override {
    contacts.push_back(hit.collider->GetGameObject().GetName());
    if (beforeContact) beforeContact(hit);
    Base::OnCollisionEnterHit(hit);
  }
  static std::string Number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }

 private:
  float m_pendingJump = 0.0f;
};

class PlayerStandIn : public RiderStandIn<BasePlayerCharacter> {
 public:
  void Attack(const std::vector<BaseNpcCharacter*>&) override {}
  void OnTouchDown(const glm::vec3&) override {}
  void OnTouch(const glm::vec3&) override {}
  void OnTouchMove(const glm::vec3&, const glm::vec3&) override {}
  void OnTouchUp(const glm::vec3&) override {}

 protected:
  void StateEnter(PlayerState state) override { journal.push_back("StateEnter " + std::to_string(static_cast<int>(state))); }
  void StateUpdate(PlayerState state) override { journal.push_back("StateUpdate " + std::to_string(static_cast<int>(state))); }
};

class NpcStandIn : public RiderStandIn<BaseNpcCharacter> {
 public:
  void BeAttacked(BasePlayerCharacter&) override {}

 protected:
  void StateEnter(NpcState state) override { journal.push_back("StateEnter " + std::to_string(static_cast<int>(state))); }
  void StateUpdate(NpcState state) override { journal.push_back("StateUpdate " + std::to_string(static_cast<int>(state))); }
};

// A rider of class T on a clone of the shipped bike, on the riders' layer, its feet at `feet`.
template <class T>
T* MakeRiderStandIn(const std::string& name, const glm::vec3& feet) {
  auto bike = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Role/Role02");
  if (!bike) return nullptr;
  engine::GameObject* object = engine::GameObject::Instantiate(bike->Root(), feet, glm::quat(1, 0, 0, 0));
  object->SetName(name);
  object->SetLayer(static_cast<int>(LayerName::Role));
  T* rider = object->AddComponent<T>();
  rider->m_mount = object->GetComponent<BikeMount>();
  rider->m_mount->ToDefault();
  return rider;
}
