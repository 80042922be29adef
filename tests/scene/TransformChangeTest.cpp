#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/ChangedTransforms.h"
#include "engine/scene/GameObject.h"
#include "tests/support/EngineTest.h"
#include "tests/support/PoseExpect.h"

namespace {

using engine::ChangedTransforms;
using engine::GameObject;
using engine::Transform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A parent with a child one unit along its x, and a grandchild one more unit along the child's x:
// a pose change walks whole subtrees, and the cases below read at each depth.
class TransformChangeTest : public EngineTest {
 protected:
  TransformChangeTest()
      : parent(GameObject::Create("Parent")->GetTransform()),
        child(GameObject::Create("Child", &parent)->GetTransform()),
        grandchild(GameObject::Create("Grandchild", &child)->GetTransform()) {
    child.SetLocalPosition({1, 0, 0});
    grandchild.SetLocalPosition({1, 0, 0});
  }

  std::vector<Transform*> TakeAll(ChangedTransforms& changes) {
    std::vector<Transform*> taken;
    changes.Take(taken);
    return taken;
  }

  Transform& parent;
  Transform& child;
  Transform& grandchild;
};

// Whatever is read between two moves of the parent, the second move reaches every descendant:
// a version read in between differs after it, and the poses are the second move's.
TEST_F(TransformChangeTest, ASecondMoveOfTheParentReachesDescendantsWhateverWasReadBetween) {
  struct Reading {
    const Transform* whose = nullptr;  // null: no version was read
    std::uint64_t version = 0;
  };
  struct Case {
    const char* what;
    std::function<Reading(const Transform& parent, const Transform& child, const Transform& grandchild)> between;
  } cases[] = {
      {"nothing", [](const Transform&, const Transform&, const Transform&) { return Reading{}; }},
      {"the child's version alone",
       [](const Transform&, const Transform& c, const Transform&) { return Reading{&c, c.Version()}; }},
      {"the grandchild's version alone",
       [](const Transform&, const Transform&, const Transform& g) { return Reading{&g, g.Version()}; }},
      {"the child's rotation and version",
       [](const Transform&, const Transform& c, const Transform&) {
         (void)c.Rotation();  // not through the cached matrix
         return Reading{&c, c.Version()};
       }},
      {"the grandchild's position and version",
       [](const Transform&, const Transform&, const Transform& g) {
         (void)g.Position();
         return Reading{&g, g.Version()};
       }},
      {"the parent's position alone",
       [](const Transform& p, const Transform&, const Transform&) {
         (void)p.Position();
         return Reading{};
       }},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    const std::uint64_t childBefore = child.Version();
    const std::uint64_t grandchildBefore = grandchild.Version();
    parent.SetPosition({x += 10.0f, 0, 0});
    const Reading between = c.between(parent, child, grandchild);
    parent.SetPositionAndRotation({x += 10.0f, 5, 0}, AroundY(90));
    EXPECT_NE(child.Version(), childBefore) << c.what;
    EXPECT_NE(grandchild.Version(), grandchildBefore) << c.what;
    if (between.whose) {
      EXPECT_NE(between.whose->Version(), between.version) << c.what;
    }
    // +x turned 90 degrees about +y is -z.
    EXPECT_NEAR_VEC(child.Position(), glm::vec3(x, 5, -1));
    EXPECT_NEAR_VEC(grandchild.Position(), glm::vec3(x, 5, -2));
    parent.SetRotation(AroundY(0));
  }
}

// A watched transform is listed once however often it changes before the list is taken, and
// listed again by its next change after that, however deep the change starts above it.
TEST_F(TransformChangeTest, AWatchedTransformIsListedOncePerTakingAndAgainAfterIt) {
  ChangedTransforms changes;
  child.Watch(changes);
  grandchild.Watch(changes);
  parent.SetPosition({1, 0, 0});
  parent.SetPosition({2, 0, 0});
  child.SetLocalRotation(AroundY(30));
  grandchild.SetLocalScale(glm::vec3(2.0f));
  EXPECT_THAT(TakeAll(changes), ElementsAre(&child, &grandchild));
  EXPECT_THAT(TakeAll(changes), IsEmpty());

  // Taken, but with no pose or version read since: the next move must list them again.
  parent.SetPosition({3, 0, 0});
  EXPECT_THAT(TakeAll(changes), ElementsAre(&child, &grandchild));
  grandchild.SetLocalPosition({2, 0, 0});
  parent.SetPosition({4, 0, 0});
  EXPECT_THAT(TakeAll(changes), ElementsAre(&grandchild, &child));

  child.Unwatch();
  grandchild.Unwatch();
}

// Watched only after it changed: its next change lists it.
TEST_F(TransformChangeTest, ATransformWatchedAfterAChangeIsListedByTheNext) {
  ChangedTransforms changes;
  parent.SetPosition({1, 0, 0});
  grandchild.Watch(changes);
  parent.SetPosition({2, 0, 0});
  EXPECT_THAT(TakeAll(changes), ElementsAre(&grandchild));
  grandchild.Unwatch();
}

// Objects that join a changed subtree, or leave it, between two of its changes.
TEST_F(TransformChangeTest, AnObjectReparentedBetweenChangesFollowsOnlyItsNewParent) {
  Transform& other = GameObject::Create("Other")->GetTransform();
  other.SetPosition({0, 0, 100});

  // Leaves: the child goes under `other` (keeping its local pose) between two moves of the parent.
  parent.SetPosition({10, 0, 0});
  child.SetParent(&other, false);
  const std::uint64_t childAfterReparent = child.Version();
  const std::uint64_t grandchildAfterReparent = grandchild.Version();
  parent.SetPosition({20, 0, 0});
  EXPECT_EQ(child.Version(), childAfterReparent) << "no longer under the parent";
  EXPECT_NEAR_VEC(grandchild.Position(), glm::vec3(2, 0, 100));
  other.SetPosition({0, 0, 200});
  EXPECT_NE(child.Version(), childAfterReparent);
  EXPECT_NE(grandchild.Version(), grandchildAfterReparent);
  EXPECT_NEAR_VEC(grandchild.Position(), glm::vec3(2, 0, 200));

  // Joins: a moved subtree, not read since, takes in a made object and a reparented one.
  other.SetPosition({0, 0, 300});
  Transform& made = GameObject::Create("Made", &child)->GetTransform();
  Transform& moved = GameObject::Create("Moved")->GetTransform();
  moved.SetParent(&grandchild, false);
  const std::uint64_t madeBefore = made.Version();
  const std::uint64_t movedBefore = moved.Version();
  other.SetPosition({0, 0, 400});
  EXPECT_NE(made.Version(), madeBefore);
  EXPECT_NE(moved.Version(), movedBefore);
  EXPECT_NEAR_VEC(made.Position(), glm::vec3(1, 0, 400));
  EXPECT_NEAR_VEC(moved.Position(), glm::vec3(2, 0, 400));
}

}  // namespace
