/*
 * Clones trees of game objects with GameObject::Instantiate and compares each clone with its
 * source: ids, field values, references, placement and lifecycle. The fixture writes a small Bike
 * template to disk and loads it; tests clone that root or objects made in the running scene.
 * CloneWheel is the main probe: the fields it lists in Describe are expected in the clone, while
 * the counters it leaves out show what the clone went through itself. CloneLeash covers references
 * that may leave the cloned tree.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Ref.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::GameObject;
using engine::Ref;

// Compares the squared distance, so points up to about 1e-5 apart count as equal.
bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::dot(a - b, a - b) < 1e-10f; }
// A quaternion and its negation are the same rotation, so the sign of the dot product is dropped.
// This expects unit quaternions: only then does a dot product near 1 or -1 mean equality.
bool SameRotation(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f; }

// A wheel with designer fields and references inside its own template.
class CloneWheel : public engine::Component {
 public:
  // Keeps the world position seen during Awake, so a test can tell a clone placed before it wakes
  // from one moved afterwards.
  void Awake() override {
    ++awakeCount;
    positionAtAwake = GetTransform().Position();
  }
  // The keys are the ones used in the fixture's JSON. awakeCount and positionAtAwake are left out
  // on purpose of the tests: a clone starts them from their initial values.
  void Describe(engine::FieldVisitor& v) override {
    v("m_radius", m_radius);
    v("m_spokes", m_spokes);
    v("m_frame", m_frame);
    v("m_partner", m_partner);
    v("m_chain", m_chain);
  }

  float m_radius = 0.0f;
  std::vector<std::int32_t> m_spokes;
  Ref<GameObject> m_frame;
  // The JSON gives an object path such as "Bike/Back" here too; the reference ends up at the
  // CloneWheel on that object.
  Ref<CloneWheel> m_partner;
  std::vector<Ref<GameObject>> m_chain;
  int awakeCount = 0;
  glm::vec3 positionAtAwake{0.0f};
};

// A component pointing outside whatever tree it is cloned with.
class CloneLeash : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override { v("m_anchor", m_anchor); }
  Ref<GameObject> m_anchor;
};

class CloneTest : public EngineTest {
 protected:
  CloneTest() {
    // Comes before the load below, since the JSON names the component only by its type string.
    engine::ComponentRegistry::Register<CloneWheel>("CloneWheel");
    // Front names Back, which appears later in the file, and Back names Front. With such a cycle,
    // neither reference can be filled in merely by reading the objects in order.
    WriteFile("Prefab/Bike.json", R"({
      "name": "Bike",
      "children": [
        {"name": "Frame", "layer": 3},
        {"name": "Front", "transform": {"position": [0, 0, 1]},
         "components": [{"type": "CloneWheel", "m_radius": 0.35, "m_spokes": [1, 2, 3],
                         "m_frame": "Bike/Frame", "m_partner": "Bike/Back", "m_chain": ["Bike", "Bike/Back"]}]},
        {"name": "Back", "transform": {"position": [0, 0, -1]},
         "components": [{"type": "CloneWheel", "m_radius": 0.4, "m_frame": "Bike/Frame", "m_partner": "Bike/Front"}]}
      ]
    })");
    // A failed load is caught by ASSERT_TRUE in the tests that use the template, because
    // GoogleTest's fatal assertions cannot be used in a constructor.
    m_template = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Bike");
  }

  std::shared_ptr<engine::ObjectTemplate> m_template;
};

// Every instance id in the tree: objects and components.
std::set<int> InstanceIds(const GameObject& root) {
  // Being a set, it swallows repeated ids, so a size below the number of objects and components
  // reveals a duplicate.
  std::set<int> ids;
  root.ForEachInTree([&](GameObject& object) {
    ids.insert(object.GetInstanceID());
    for (const auto& component : object.Components()) ids.insert(component->GetInstanceID());
  });
  return ids;
}

TEST_F(CloneTest, ClonesGetFreshIdsAndCopiedFieldsThatChangeIndependently) {
  ASSERT_TRUE(m_template);
  const GameObject& original = m_template->Root();
  GameObject* first = GameObject::Instantiate(original);
  GameObject* second = GameObject::Instantiate(original);

  // Starts with the template's ids and takes in those of each clone, so an insert fails if an id
  // was used by the template or by the clone before.
  std::set<int> all = InstanceIds(original);
  for (GameObject* clone : {first, second}) {
    const std::set<int> ids = InstanceIds(*clone);
    // Four objects (Bike, Frame, Front, Back) and two wheels.
    EXPECT_EQ(ids.size(), 6u);
    for (int id : ids) EXPECT_TRUE(all.insert(id).second) << "id " << id << " is not fresh";
  }

  auto* wheel = first->Find("Front")->GetComponent<CloneWheel>();
  auto* otherWheel = second->Find("Front")->GetComponent<CloneWheel>();
  const auto* templateWheel = original.Find("Front")->GetComponent<CloneWheel>();
  ASSERT_TRUE(wheel && otherWheel && templateWheel);
  EXPECT_FLOAT_EQ(wheel->m_radius, 0.35f);
  EXPECT_EQ(wheel->m_spokes, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(first->Find("Frame")->GetLayer(), 3);
  EXPECT_TRUE(Near(first->Find("Back")->GetTransform().LocalPosition(), {0, 0, -1}));

  wheel->m_radius = 9.0f;
  // Growing the vector as well as setting a number shows that the elements were copied, not shared
  // with the template.
  wheel->m_spokes.push_back(4);
  EXPECT_FLOAT_EQ(otherWheel->m_radius, 0.35f);
  EXPECT_FLOAT_EQ(templateWheel->m_radius, 0.35f);
  EXPECT_EQ(templateWheel->m_spokes.size(), 3u);

  // The template itself is never live: clones wake, it does not.
  EXPECT_EQ(wheel->awakeCount, 1);
  EXPECT_EQ(templateWheel->awakeCount, 0);
  EXPECT_FALSE(original.IsLive());
  EXPECT_TRUE(first->IsLive());
}

TEST_F(CloneTest, ReferencesInsideTheTemplatePointIntoEachClone) {
  ASSERT_TRUE(m_template);
  GameObject* clone = GameObject::Instantiate(m_template->Root());
  const GameObject& original = m_template->Root();
  auto* front = clone->Find("Front")->GetComponent<CloneWheel>();
  auto* back = clone->Find("Back")->GetComponent<CloneWheel>();
  EXPECT_EQ(front->m_frame.Get(), clone->Find("Frame"));
  EXPECT_EQ(front->m_partner.Get(), back);
  EXPECT_EQ(back->m_partner.Get(), front);
  ASSERT_EQ(front->m_chain.size(), 2u);
  // The path "Bike" is the template's root itself, so this entry must become the root of the
  // clone.
  EXPECT_EQ(front->m_chain[0].Get(), clone);
  EXPECT_EQ(front->m_chain[1].Get(), clone->Find("Back"));
  // The template keeps pointing at its own objects.
  const auto* templateFront = original.Find("Front")->GetComponent<CloneWheel>();
  EXPECT_EQ(templateFront->m_frame.Get(), original.Find("Frame"));
  EXPECT_EQ(templateFront->m_partner.Get(), original.Find("Back")->GetComponent<CloneWheel>());
}

TEST_F(CloneTest, ReferencesOutsideTheClonedTreeAreKept) {
  GameObject* anchor = GameObject::Create("Anchor");
  GameObject* dog = GameObject::Create("Dog");
  GameObject* tail = GameObject::Create("Tail", &dog->GetTransform());
  auto* leash = dog->AddComponent<CloneLeash>();
  leash->m_anchor = anchor;
  // This leash stays inside the tree that is cloned, while the dog's own leash leads out of it.
  // The same field must therefore be redirected in one copy and kept in the other.
  tail->AddComponent<CloneLeash>()->m_anchor = dog;

  GameObject* copy = GameObject::Instantiate(*dog);
  EXPECT_EQ(copy->GetComponent<CloneLeash>()->m_anchor.Get(), anchor);
  EXPECT_EQ(copy->FindChild("Tail")->GetComponent<CloneLeash>()->m_anchor.Get(), copy);
  EXPECT_EQ(leash->m_anchor.Get(), anchor);
  EXPECT_EQ(tail->GetComponent<CloneLeash>()->m_anchor.Get(), dog);
}

TEST_F(CloneTest, ClonesAtAPositionAndRotationWithAndWithoutAParent) {
  ASSERT_TRUE(m_template);
  const glm::vec3 position{10, 0, 5};
  // A quarter turn about y takes +z to +x. The front wheel at local (0, 0, 1) thus lands at (10,
  // 0, 5) + (1, 0, 0) = (11, 0, 5).
  const glm::quat rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));

  GameObject* loose = GameObject::Instantiate(m_template->Root(), position, rotation);
  EXPECT_TRUE(Near(loose->GetTransform().Position(), position));
  EXPECT_TRUE(SameRotation(loose->GetTransform().Rotation(), rotation));
  // The front wheel sits one metre ahead along the clone's rotated forward axis, from Awake on.
  auto* front = loose->Find("Front")->GetComponent<CloneWheel>();
  EXPECT_TRUE(Near(front->positionAtAwake, position + glm::vec3(1, 0, 0)));

  GameObject* holder = GameObject::Create("Holder");
  holder->GetTransform().SetPosition({0, 2, 0});
  holder->GetTransform().SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
  holder->GetTransform().SetLocalScale(glm::vec3(2.0f));
  // The position and rotation passed in are world values even with a parent. The holder's offset,
  // opposite turn and scale of 2 make local values differ from them, so mixing up the two spaces
  // would fail the checks below.
  GameObject* held = GameObject::Instantiate(m_template->Root(), position, rotation, &holder->GetTransform());
  EXPECT_EQ(held->GetParent(), holder);
  EXPECT_TRUE(Near(held->GetTransform().Position(), position));
  EXPECT_TRUE(SameRotation(held->GetTransform().Rotation(), rotation));
  auto* heldFront = held->Find("Front")->GetComponent<CloneWheel>();
  // Scaled by the holder: the wheel is two metres ahead.
  EXPECT_TRUE(Near(heldFront->positionAtAwake, position + glm::vec3(2, 0, 0)));
}

TEST_F(CloneTest, CloningALiveObjectCopiesItsCurrentStateButNotItsLifecycle) {
  GameObject* live = GameObject::Create("Live");
  live->SetLayer(7);
  live->GetTransform().SetLocalPosition({1, 2, 3});
  auto* wheel = live->AddComponent<CloneWheel>();
  wheel->m_radius = 2.5f;
  // Disabling the component does not keep its copy from waking, as the count of 1 below shows;
  // being on an inactive object does, as with hiddenWheel.
  wheel->SetEnabled(false);
  GameObject* hidden = GameObject::Create("Hidden", &live->GetTransform());
  hidden->SetActive(false);
  auto* hiddenWheel = hidden->AddComponent<CloneWheel>();
  RunFrame();

  GameObject* copy = GameObject::Instantiate(*live);
  auto* copiedWheel = copy->GetComponent<CloneWheel>();
  EXPECT_EQ(copy->GetName(), "Live");
  EXPECT_EQ(copy->GetLayer(), 7);
  EXPECT_TRUE(Near(copy->GetTransform().Position(), {1, 2, 3}));
  EXPECT_FLOAT_EQ(copiedWheel->m_radius, 2.5f);
  EXPECT_FALSE(copiedWheel->IsEnabled());
  EXPECT_EQ(copiedWheel->awakeCount, 1) << "its own Awake; runtime state is not copied";
  EXPECT_FALSE(copy->FindChild("Hidden")->ActiveSelf());
  EXPECT_EQ(copy->FindChild("Hidden")->GetComponent<CloneWheel>()->awakeCount, 0);
  EXPECT_EQ(hiddenWheel->awakeCount, 0);
}

}  // namespace
