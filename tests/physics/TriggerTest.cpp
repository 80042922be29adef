/*
 * Moves bodies and trigger volumes into and out of each other and checks which enter and exit
 * reports come, in what order and to whom. Probes on the objects write each report as a line such
 * as "Band enter Rider" into the fixture's journal, and the tests compare the whole list. Reports
 * are looked for after a step, so a change is made first and then stepped. The journal keeps
 * growing until a test clears it, so a later expectation without a clear repeats the earlier
 * lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/physics/PhysicsTestScene.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Hears entering only.
class EnterCounter : public engine::Component {
 public:
  // Overriding this one handler must set the enter bit alone in the class's reports.
  void OnTriggerEnter(engine::Collider&) override { ++enters; }
  int enters = 0;
};
// Overrides a method that is no report handler, so its class must listen to nothing.
class DeafComponent : public engine::Component {
 public:
  void Update() override {}
};
// Overrides nothing itself; what it listens to comes wholly from its base.
class DerivedProbe : public ReportProbe {};

// The reports belong to the component type and are read here without creating a component.
// Colliders and the character controller take part in contacts but listen to none, hence their 0.
TEST(ReportListenersTest, AClassListensToTheReportsItOverridesItselfOrThroughItsBase) {
  using engine::ComponentTypeOf;
  constexpr std::uint8_t kAll = engine::kReportTriggerEnter | engine::kReportTriggerExit |
                                engine::kReportControllerColliderHit;
  struct Case {
    const char* type;
    std::uint8_t reports;
    std::uint8_t expected;
  } cases[] = {
      {"ReportProbe", ComponentTypeOf<ReportProbe>().reports, kAll},
      {"DerivedProbe", ComponentTypeOf<DerivedProbe>().reports, kAll},
      {"EnterCounter", ComponentTypeOf<EnterCounter>().reports, engine::kReportTriggerEnter},
      {"DeafComponent", ComponentTypeOf<DeafComponent>().reports, 0},
      {"BoxCollider", ComponentTypeOf<engine::BoxCollider>().reports, 0},
      {"CharacterController", ComponentTypeOf<engine::CharacterController>().reports, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.reports, c.expected) << c.type;
}

class TriggerTest : public PhysicsTest {
 protected:
  // Reports only: the rider's contact reports with the floor would crowd the journal.
  std::vector<std::string> TriggerReports() const {
    std::vector<std::string> out;
    // The filter looks for the word with a space on each side, so an object whose name contains "
    // hit " would lose its trigger lines too.
    for (const std::string& line : journal)
      if (line.find(" hit ") == std::string::npos) out.push_back(line);
    return out;
  }

  // The name serves both the object and its probe, so it appears first in lines the volume hears
  // and last in lines others hear about it. The default size at y = 1 reaches from y = 0 to y = 2.
  engine::BoxCollider& MakeVolume(const std::string& name, const glm::vec3& center, const glm::vec3& size = glm::vec3(2)) {
    engine::BoxCollider& volume = MakeBox(name, center, size, glm::vec3(0), 0, true);
    AddProbe(volume.GetGameObject(), name);
    return volume;
  }
};

TEST_F(TriggerTest, ABodyDrivingThroughReportsEnterOnceAndLeaveOnceToBothObjects) {
  MakeFloor();
  MakeVolume("Band", glm::vec3(0, 1, 5));
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  // With a probe on each side every crossing gives two lines, the trigger's own object first and
  // the body's second.
  AddProbe(rider.GetGameObject(), "rider");
  rider.velocity = glm::vec3(0, 0, 5);
  Step(100);  // enters near z = 3.5, leaves past z = 6.5
  EXPECT_THAT(TriggerReports(), ElementsAre("Band enter Rider", "rider enter Band", "Band exit Rider", "rider exit Band"));
  // The exit must also remove the pair from the tracker, not just report it.
  EXPECT_TRUE(GetEngine().GetPhysics().Triggers().Pairs().empty());
}

TEST_F(TriggerTest, ReportsOfOneStepComeLeavesFirstThenByTriggerId) {
  MakeFloor();
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  // The rider already stands there when the volumes appear, so A and B both gain it in the same
  // step.
  Step(5);
  MakeVolume("A", glm::vec3(0, 1, 0));
  MakeVolume("B", glm::vec3(0, 1, 0));
  MakeVolume("Far", glm::vec3(0, 1, 20));
  Step();
  EXPECT_THAT(TriggerReports(), ElementsAre("A enter Rider", "B enter Rider"));
  journal.clear();
  // One jump takes the rider out of A and B and into Far, so a single step has both leaves and an
  // enter to put in order. The rider carries no probe, so each pair gives one line.
  rider.GetTransform().SetPosition(glm::vec3(0, 0.1f, 20));
  Step();
  EXPECT_THAT(TriggerReports(), ElementsAre("A exit Rider", "B exit Rider", "Far enter Rider"));
}

TEST_F(TriggerTest, DisablingOrDestroyingEitherSideForgetsThePairWithoutAReport) {
  MakeFloor();
  engine::BoxCollider& volume = MakeVolume("Zone", glm::vec3(0, 1, 0));
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  Step(2);
  // Stops here if the pair never formed, since the silence checked below would then mean nothing.
  ASSERT_THAT(TriggerReports(), ElementsAre("Zone enter Rider"));
  journal.clear();

  volume.SetEnabled(false);
  Step(2);
  EXPECT_THAT(TriggerReports(), IsEmpty()) << "no leave report for a disabled trigger";
  // The pair was dropped, not put on hold, so the body still standing inside counts as a new
  // arrival.
  volume.SetEnabled(true);
  Step();
  EXPECT_THAT(TriggerReports(), ElementsAre("Zone enter Rider")) << "enabled again around the body";
  journal.clear();

  // The same round again from the body's side: silence while it is off, a fresh enter once it is
  // back.
  rider.body->SetEnabled(false);
  Step(2);
  EXPECT_THAT(TriggerReports(), IsEmpty());
  rider.body->SetEnabled(true);
  Step();
  EXPECT_THAT(TriggerReports(), ElementsAre("Zone enter Rider"));
  journal.clear();

  // Destroying the body must leave no pair behind that still refers to its collider.
  engine::GameObject::DestroyImmediate(&rider.GetGameObject());
  Step(2);
  EXPECT_THAT(TriggerReports(), IsEmpty());
  EXPECT_TRUE(GetEngine().GetPhysics().Triggers().Pairs().empty());
}

TEST_F(TriggerTest, ReportsReachEveryListeningComponentInOrderAndTheObjectKnowsWhoListens) {
  MakeFloor();
  // Made without the probe that MakeVolume adds, so the gate's listeners are exactly the
  // components added below.
  engine::BoxCollider& volume = MakeBox("Gate", glm::vec3(0, 1, 5), glm::vec3(2), glm::vec3(0), 0, true);
  engine::GameObject& gate = volume.GetGameObject();
  gate.AddComponent<DeafComponent>();
  auto* counter = gate.AddComponent<EnterCounter>();
  ReportProbe& first = AddProbe(gate, "first");
  ReportProbe& second = AddProbe(gate, "second");
  // The object's mask joins those of its components: nothing from the deaf one, enter from the
  // counter, all three from the probes.
  EXPECT_EQ(gate.ReportListeners(),
            engine::kReportTriggerEnter | engine::kReportTriggerExit | engine::kReportControllerColliderHit);
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  EXPECT_EQ(rider.GetGameObject().ReportListeners(), 0) << "nobody on the rider listens";
  rider.velocity = glm::vec3(0, 0, 5);
  Step(100);
  EXPECT_THAT(TriggerReports(), ElementsAre("first enter Rider", "second enter Rider", "first exit Rider",
                                            "second exit Rider"));
  // The counter sits before the probes and hears the same enter, but the exit passes it by.
  EXPECT_EQ(counter->enters, 1);

  // The object's listeners follow its components as they go.
  engine::GameObject::DestroyImmediate(&first);
  engine::GameObject::DestroyImmediate(&second);
  // Both probes are gone, so exit and controller hits have no listener left; the counter alone
  // keeps the enter bit.
  EXPECT_EQ(gate.ReportListeners(), engine::kReportTriggerEnter);
  engine::GameObject::DestroyImmediate(counter);
  EXPECT_EQ(gate.ReportListeners(), 0);
}

// The body stands still and only the trigger moves, so the change must be noticed from the
// trigger's side.
TEST_F(TriggerTest, ATriggerMovedOntoAStandingBodyReportsIt) {
  MakeFloor();
  MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  engine::BoxCollider& volume = MakeVolume("Gate", glm::vec3(0, 1, 10));
  Step(5);
  EXPECT_THAT(TriggerReports(), IsEmpty());
  volume.GetTransform().SetPosition(glm::vec3(0, 1, 0));
  Step();
  EXPECT_THAT(TriggerReports(), ElementsAre("Gate enter Rider"));
  volume.GetTransform().SetPosition(glm::vec3(0, 1, -10));
  Step();
  EXPECT_THAT(TriggerReports(), ElementsAre("Gate enter Rider", "Gate exit Rider"));
}

// Both sides moved in one step: the pair is tested once, from the trigger, and must not be lost
// from either side's view while they keep moving together.
TEST_F(TriggerTest, ATriggerAndABodyMovingInTheSameStepsKeepTheirPair) {
  MakeFloor();
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  AddProbe(rider.GetGameObject(), "rider");
  engine::BoxCollider& volume = MakeVolume("Gate", glm::vec3(0, 1, 10));
  Step(5);
  rider.velocity = glm::vec3(0, 0, 2);
  // Places the volume relative to where the rider stands before the step, then lets the step move
  // the rider. At an offset of 0.5 the volume reaches from 0.5 behind that spot to 1.5 ahead, so
  // the rider stays inside.
  auto follow = [&](float offsetZ) {
    volume.GetTransform().SetPosition(glm::vec3(0, 1, rider.GetTransform().Position().z + offsetZ));
    Step();
  };
  for (int i = 0; i < 10; ++i) follow(0.5f);
  EXPECT_THAT(TriggerReports(), ElementsAre("Gate enter Rider", "rider enter Gate"));
  // One pair, not one for each side that moved.
  EXPECT_EQ(GetEngine().GetPhysics().Triggers().Pairs().size(), 1u);
  // Puts the volume's near face 9 units ahead of the rider, which ends the pair in one step.
  follow(10.0f);
  EXPECT_THAT(TriggerReports(),
              ElementsAre("Gate enter Rider", "rider enter Gate", "Gate exit Rider", "rider exit Gate"));
}

TEST_F(TriggerTest, StaticCollidersDoNotEnterStaticTriggersButBodiesDo) {
  MakeVolume("Zone", glm::vec3(0, 0, 0), glm::vec3(4));
  engine::BoxCollider& crate = MakeBox("Crate", glm::vec3(0, 0, 10), glm::vec3(1));
  Step();
  // The crate is now wholly inside the zone, which spans -2 to 2 on each axis, so only its being
  // static can keep it silent.
  crate.GetTransform().SetPosition(glm::vec3(0));
  Step(2);
  EXPECT_THAT(TriggerReports(), IsEmpty()) << "two static colliders";

  // A kinematic body moved through it does count.
  engine::Rigidbody* body = crate.GetGameObject().AddComponent<engine::Rigidbody>();
  // Set before the next step so that the crate stays where it is put and does not fall out of the
  // zone.
  body->SetIsKinematic(true);
  Step();
  EXPECT_THAT(TriggerReports(), ElementsAre("Zone enter Crate"));
  crate.GetTransform().SetPosition(glm::vec3(0, 0, 10));
  Step();
  EXPECT_THAT(TriggerReports(), ElementsAre("Zone enter Crate", "Zone exit Crate"));
}

TEST_F(TriggerTest, AFallingRigidBodyPassesThroughATrigger) {
  MakeVolume("Mist", glm::vec3(0, 5, 0), glm::vec3(4, 1, 4));
  engine::GameObject* ball = engine::GameObject::Create("Ball");
  ball->GetTransform().SetPosition(glm::vec3(0, 10, 0));
  ball->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
  ball->AddComponent<engine::Rigidbody>();
  Step(100);  // falls 10 units in about 1.4 s
  EXPECT_THAT(TriggerReports(), ElementsAre("Mist enter Ball", "Mist exit Ball"));
  // The scene has no floor. A trigger that blocked the ball would hold it near y = 5.75, the
  // volume's top at 5.5 plus the radius.
  EXPECT_LT(ball->GetTransform().Position().y, 0.0f);
}

TEST_F(TriggerTest, LayersThatDoNotCollideNeverReport) {
  MakeFloor();
  engine::BoxCollider& volume = MakeVolume("Zone", glm::vec3(0, 1, 5));
  volume.GetGameObject().SetLayer(4);
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  rider.GetGameObject().SetLayer(12);
  // Layers and the ignored pair are all set before the first step, so no step sees these two on
  // layers that collide.
  engine::Physics::IgnoreLayerCollision(4, 12);
  rider.velocity = glm::vec3(0, 0, 5);
  Step(40);
  EXPECT_THAT(TriggerReports(), IsEmpty());
}

TEST_F(TriggerTest, ARidersOwnTriggerCapsuleSeesOtherBodiesButNotItsOwn) {
  MakeFloor();
  TestRider& player = MakeRider("Player", glm::vec3(0, 0.1f, 0));
  // The trigger shares its object with the rider's own body and surrounds it from the start. The
  // quiet first five steps show that this body is not reported.
  auto* sense = player.GetGameObject().AddComponent<engine::CapsuleCollider>();
  sense->SetIsTrigger(true);
  sense->SetRadius(1.0f);
  sense->SetHeight(2.0f);
  sense->SetCenter(glm::vec3(0, 1, 0));
  AddProbe(player.GetGameObject(), "player");
  TestRider& other = MakeRider("Other", glm::vec3(0, 0.1f, 4));
  AddProbe(other.GetGameObject(), "other");
  Step(5);
  EXPECT_THAT(TriggerReports(), IsEmpty());
  player.velocity = glm::vec3(0, 0, 6);
  Step(40);  // the sensing capsule reaches the other body at z = 2.5, the bodies meet at 2.9
  // There is no exit, because the bodies block each other while the capsule still reaches the
  // other one. The other rider has no trigger, so there is a single pair, heard once on each side.
  EXPECT_THAT(TriggerReports(), ElementsAre("player enter Other", "other enter Player"));
}

}  // namespace
