/*
 * Covers the transform hierarchy and the lookups that walk it: world poses through parents,
 * reparenting, LookAt, finding children and components, inherited activity and sibling order. The
 * fixture sets up a moved, turned and scaled parent with one child, so an error in the order of
 * scaling, turning and moving shows up in the numbers. Tests set a pose through one kind of call,
 * local or world, and read it back through the other. Poses are compared with a tolerance because
 * they come from float arithmetic.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/GameObject.h"
#include "tests/support/EngineTest.h"
#include "tests/support/PoseExpect.h"

namespace {

using engine::GameObject;
using engine::Transform;
using ::testing::ElementsAre;

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped. For unit quaternions it is the cosine of half the angle between them, so the limit lets
// through about 0.16 degrees.
bool SameRotation(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f; }

class HierarchyTest : public EngineTest {
 protected:
  // A parent at (1, 2, 3), turned 90 degrees about +y, scaled 2; a child one unit along its x.
  HierarchyTest() {
    m_parent = GameObject::Create("Parent");
    Transform& p = m_parent->GetTransform();
    p.SetLocalPosition({1, 2, 3});
    p.SetLocalRotation(AroundY(90));
    p.SetLocalScale(glm::vec3(2.0f));
    // Created under the parent from the start, so the position set next is local to it.
    m_child = GameObject::Create("Child", &p);
    m_child->GetTransform().SetLocalPosition({1, 0, 0});
  }
  GameObject* m_parent;
  GameObject* m_child;
};

TEST_F(HierarchyTest, WorldPoseComesThroughTheParents) {
  Transform& child = m_child->GetTransform();
  // +x turned 90 degrees about +y is -z; scaled by 2.
  EXPECT_NEAR_VEC(child.Position(), glm::vec3(1, 2, 1));
  // The child has no rotation of its own, so it shows the parent's.
  EXPECT_TRUE(SameRotation(child.Rotation(), AroundY(90)));
  EXPECT_NEAR_VEC(child.LossyScale(), glm::vec3(2.0f));
  EXPECT_NEAR_VEC(child.Forward(), glm::vec3(1, 0, 0));
  EXPECT_NEAR_VEC(child.Right(), glm::vec3(0, 0, -1));
  EXPECT_NEAR_VEC(child.Up(), glm::vec3(0, 1, 0));
  // One unit along the child's z becomes two after scaling and points along world +x after the
  // turn: (1, 2, 1) + (2, 0, 0).
  EXPECT_NEAR_VEC(child.TransformPoint({0, 0, 1}), glm::vec3(3, 2, 1));
  EXPECT_NEAR_VEC(child.InverseTransformPoint({3, 2, 1}), glm::vec3(0, 0, 1));
  // glm matrices are stored by column, so index 3 is the translation.
  EXPECT_NEAR_VEC(glm::vec3(child.LocalToWorldMatrix()[3]), glm::vec3(1, 2, 1));

  // Moving the parent moves the child and bumps its version.
  const auto version = child.Version();
  // The parent is a root, so this world position is its local one too; the child keeps its offset
  // of two units along -z.
  m_parent->GetTransform().SetPosition({0, 0, 0});
  EXPECT_GT(child.Version(), version);
  EXPECT_NEAR_VEC(child.Position(), glm::vec3(0, 0, -2));

  // World setters go through the parent.
  child.SetPosition({4, 0, 0});
  // With the parent at the origin, undoing its turn takes world +x to local +z, and undoing the
  // scale halves 4 to 2.
  EXPECT_NEAR_VEC(child.LocalPosition(), glm::vec3(0, 0, 2));
  child.SetRotation(AroundY(0));
  EXPECT_TRUE(SameRotation(child.LocalRotation(), AroundY(-90)));
}

TEST_F(HierarchyTest, SetParentKeepsTheWorldPoseOrTheLocalPose) {
  // The new parent differs in position, rotation and scale, so each part of the child's local pose
  // must be worked out anew. The y scale, for instance, has to become 2 / 0.5 = 4. The two
  // rotations are 180 degrees apart about y, which keeps the axes lined up, so the uneven scale
  // brings no shear.
  GameObject* other = GameObject::Create("Other");
  Transform& o = other->GetTransform();
  o.SetLocalPosition({-5, 0, 0});
  o.SetLocalRotation(AroundY(-90));
  o.SetLocalScale({1, 0.5f, 1});
  Transform& child = m_child->GetTransform();
  const glm::vec3 worldPosition = child.Position();
  const glm::quat worldRotation = child.Rotation();
  const glm::vec3 worldScale = child.LossyScale();

  child.SetParent(&o, true);
  EXPECT_EQ(m_child->GetParent(), other);
  EXPECT_EQ(other->Children().size(), 1u);
  EXPECT_TRUE(m_parent->Children().empty());
  EXPECT_NEAR_VEC(child.Position(), worldPosition);
  EXPECT_TRUE(SameRotation(child.Rotation(), worldRotation));
  EXPECT_NEAR_VEC(child.LossyScale(), worldScale);

  child.SetParent(nullptr, true);
  EXPECT_EQ(m_child->GetParent(), nullptr);
  // Leaving its parent makes the child a root of the same scene.
  EXPECT_EQ(m_child->GetScene(), m_parent->GetScene());
  EXPECT_NEAR_VEC(child.Position(), worldPosition);
  EXPECT_TRUE(SameRotation(child.Rotation(), worldRotation));
  // Without a parent the local scale is the world scale.
  EXPECT_NEAR_VEC(child.LocalScale(), worldScale);

  // Keeping the local pose instead.
  child.SetLocalPosition({1, 0, 0});
  child.SetLocalRotation(AroundY(0));
  child.SetLocalScale(glm::vec3(1));
  // With false the local pose stays and the world pose follows, which brings the child back to
  // where the fixture put it.
  child.SetParent(&m_parent->GetTransform(), false);
  EXPECT_NEAR_VEC(child.LocalPosition(), glm::vec3(1, 0, 0));
  EXPECT_NEAR_VEC(child.Position(), glm::vec3(1, 2, 1));

  // No cycles: a parent cannot go under its own child.
  m_parent->GetTransform().SetParent(&child, true);
  // The refused call changes neither link.
  EXPECT_EQ(m_parent->GetParent(), nullptr);
  EXPECT_EQ(m_child->GetParent(), m_parent);
}

TEST_F(HierarchyTest, LookAtTurnsForwardToTheTargetWithUpTowardTheWorldUp) {
  struct Case {
    const char* name;
    glm::vec3 target;
    glm::vec3 worldUp;
    glm::vec3 forward;
    glm::vec3 up;
  };
  // Targets are offsets from the child. In the slope case the up vector is the world up with its
  // part along forward removed: (0, 1, 0) minus (0, 0.5, 0.5) is (0, 0.5, -0.5), which has length
  // one as (0, 0.707, -0.707).
  const std::vector<Case> cases = {
      {"ahead", {0, 0, 5}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
      {"to the side", {5, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
      {"up a slope", {0, 3, 3}, {0, 1, 0}, {0, 0.70710678f, 0.70710678f}, {0, 0.70710678f, -0.70710678f}},
      {"rolled by the world up", {0, 0, 5}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
      // Any up across the forward axis will do when the world up is parallel to it.
      {"straight up, world up parallel", {0, 5, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}},
  };
  // The same child is used throughout, so each case starts from the rotation the last one left and
  // must not depend on it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A child of a turned, scaled parent: LookAt works in world space.
    Transform& child = m_child->GetTransform();
    const glm::vec3 origin = child.Position();
    child.LookAt(origin + c.target, c.worldUp);
    EXPECT_NEAR_VEC(child.Forward(), c.forward);
    // A zero up vector in the table means that no particular direction is expected, only one at
    // right angles to forward.
    if (c.up == glm::vec3(0)) {
      EXPECT_NEAR(glm::dot(child.Up(), child.Forward()), 0.0f, 1e-6f);
    } else {
      EXPECT_NEAR_VEC(child.Up(), c.up);
    }
    EXPECT_NEAR_VEC(child.Position(), origin);
    EXPECT_NEAR(glm::dot(child.Right(), child.Forward()), 0.0f, 1e-6f);
  }
}

TEST_F(HierarchyTest, ChildrenByNameAndByPath) {
  GameObject* point = GameObject::Create("Point", &m_child->GetTransform());
  GameObject* background = GameObject::Create("PointBackground", &point->GetTransform());
  GameObject::Create("Point", &m_child->GetTransform());  // same name later: the first wins

  EXPECT_EQ(m_parent->FindChild("Child"), m_child);
  EXPECT_EQ(m_parent->FindChild("Point"), nullptr) << "only direct children";
  EXPECT_EQ(m_parent->Find("Child/Point"), point);
  EXPECT_EQ(m_parent->Find("Child/Point/PointBackground"), background);
  EXPECT_EQ(m_child->Find("Point/PointBackground"), background);
  EXPECT_EQ(m_parent->GetTransform().Find("Child/Point/PointBackground"), &background->GetTransform());
  // A path must match to its last part: a wrong name, a step below a leaf and an empty path each
  // give null, not the deepest match.
  EXPECT_EQ(m_parent->Find("Child/Nope"), nullptr);
  EXPECT_EQ(m_parent->Find("Child/Point/PointBackground/Deeper"), nullptr);
  EXPECT_EQ(m_parent->Find(""), nullptr);

  // A child destroyed at once is gone from the lookups.
  GameObject::DestroyImmediate(point);
  // The path now leads through the second Point, which has no children, so it ends in null.
  EXPECT_EQ(m_child->Find("Point/PointBackground"), nullptr);
  EXPECT_NE(m_child->FindChild("Point"), nullptr) << "the second one remains";
}

class Tag : public engine::Component {
 public:
  explicit Tag(std::string label = {}) : label(std::move(label)) {}
  std::string label;
};
// A derived type, to show that lookups for Tag also find subclasses while lookups for SpecialTag
// pass over plain tags.
class SpecialTag : public Tag {
 public:
  using Tag::Tag;
};

std::vector<std::string> Labels(const std::vector<Tag*>& tags) {
  std::vector<std::string> labels;
  for (Tag* tag : tags) labels.push_back(tag->label);
  return labels;
}

TEST_F(HierarchyTest, ComponentsOnDescendantsWithAndWithoutInactiveOnes) {
  // Parent -> Child -> {Hidden (inactive) -> Deep, Shown}
  GameObject* hidden = GameObject::Create("Hidden", &m_child->GetTransform());
  GameObject* deep = GameObject::Create("Deep", &hidden->GetTransform());
  GameObject* shown = GameObject::Create("Shown", &m_child->GetTransform());
  hidden->AddComponent<Tag>("hidden");
  deep->AddComponent<SpecialTag>("deep");
  shown->AddComponent<Tag>("shown");
  shown->AddComponent<SpecialTag>("shown special");
  // Takes Deep out of the active objects too, though its own flag stays on.
  hidden->SetActive(false);

  EXPECT_THAT(Labels(m_parent->GetComponentsInChildren<Tag>()), ElementsAre("shown", "shown special"));
  // The walk goes depth first, an object before its children and children in sibling order, so
  // "deep" comes before "shown".
  EXPECT_THAT(Labels(m_parent->GetComponentsInChildren<Tag>(true)),
              ElementsAre("hidden", "deep", "shown", "shown special"));
  EXPECT_EQ(m_parent->GetComponentInChildren<Tag>()->label, "shown");
  EXPECT_EQ(m_parent->GetComponentInChildren<Tag>(true)->label, "hidden");
  EXPECT_EQ(m_parent->GetComponentInChildren<SpecialTag>()->label, "shown special");
  EXPECT_EQ(m_parent->GetComponentInChildren<SpecialTag>(true)->label, "deep");
  EXPECT_EQ(shown->GetComponent<SpecialTag>()->label, "shown special");
  EXPECT_EQ(Labels(shown->GetComponents<Tag>()).size(), 2u);
  // The upward search begins with the object itself, so Deep finds its own tag. The child below
  // finds none, as tags on its descendants do not count.
  EXPECT_EQ(deep->GetComponentInParent<Tag>()->label, "deep");
  EXPECT_EQ(m_child->GetComponentInParent<Tag>(), nullptr);
  EXPECT_EQ(m_parent->GetComponentInChildren<Tag>(false), shown->GetComponent<Tag>());

  // Lookups from an inactive object itself, asking for active ones only, find nothing.
  EXPECT_EQ(hidden->GetComponentInChildren<Tag>(), nullptr);
  EXPECT_EQ(hidden->GetComponentInChildren<Tag>(true)->label, "hidden");
}

TEST_F(HierarchyTest, MovingUnderAnInactiveParentDeactivatesTheObject) {
  GameObject* box = GameObject::Create("Box");
  box->SetActive(false);
  m_child->GetTransform().SetParent(&box->GetTransform());
  // ActiveSelf is the object's own flag and is untouched by the move; only the effective state
  // takes in the parents.
  EXPECT_TRUE(m_child->ActiveSelf());
  EXPECT_FALSE(m_child->ActiveInHierarchy());
  m_child->GetTransform().SetParent(nullptr);
  EXPECT_TRUE(m_child->ActiveInHierarchy());
}

TEST_F(HierarchyTest, SiblingOrder) {
  GameObject* second = GameObject::Create("Second", &m_parent->GetTransform());
  GameObject* third = GameObject::Create("Third", &m_parent->GetTransform());
  EXPECT_EQ(second->GetTransform().GetSiblingIndex(), 1);
  // Moving the last child to the front shifts the others back by one: Child, Second, Third becomes
  // Third, Child, Second.
  third->GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(m_parent->GetTransform().GetChild(0), &third->GetTransform());
  EXPECT_EQ(m_parent->GetTransform().GetChild(1), &m_child->GetTransform());
  EXPECT_EQ(m_parent->GetTransform().GetChild(2), &second->GetTransform());
  // One past the last child gives null.
  EXPECT_EQ(m_parent->GetTransform().GetChild(3), nullptr);
  EXPECT_EQ(m_parent->GetTransform().ChildCount(), 3);
}

}  // namespace
