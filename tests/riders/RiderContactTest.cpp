/*
 * Drives riders cloned from the shipped template through stepped physics and checks how they
 * touch, shove, attack, fall, jump and get past obstacles. The fixture repeats the game's frame: a
 * physics step settles the contacts, then the riders' updates turn those contacts into pushes,
 * which the tests read back from the additive speed data. Several tests overwrite that data with a
 * marker, so that a later push shows up as the marker's disappearance. The journal holds the
 * events the riders report, which separates one reported crash from repeated shoves. Riders act on
 * a push or a start only through later frames, so each test places, starts and steps in that
 * order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/log/LogRecorder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "race/BaseElement.h"
#include "race/LayerName.h"
#include "riders/BikeMount.h"
#include "riders/NpcDefault.h"
#include "riders/PlayerDefault.h"
#include "tests/riders/RiderTestSupport.h"
#include "tests/support/RiderEventJournal.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Riders meeting through their real trigger capsules: each frame one physics step (contacts begin
// and end after it), then the per-frame call of every rider, player first, as the roster makes.
class RiderContactTest : public RiderTest {
 protected:
  // The physics step must come first, since the updates read the contacts it has just begun or
  // ended. Computer riders follow in the order they were added.
  void Frame() {
    RunFrame(kStep);
    if (player) player->OnUpdate(kStep, kStep);
    for (NpcDefault* npc : npcs) npc->OnUpdate(kStep, kStep);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Adding the rider to `npcs` is what gets it updated by Frame; one made with MakeRider alone is
  // simulated but never updated. A failed clone returns null and is not listed, so callers assert
  // on the result.
  NpcDefault* AddNpc(const std::string& name, const glm::vec3& feet) {
    NpcDefault* npc = MakeRider<NpcDefault>(name, feet);
    if (npc) npcs.push_back(npc);
    return npc;
  }
  // A marker effect to see whether a push replaced it.
  static SpeedData Marker() {
    // Speed 0.25 for 10 s cannot be mistaken for the crash push of speed 5 for 1 s, and 10 s
    // outlasts the at most 60 steps (1.2 s) that a test runs before setting it again.
    SpeedData data;
    data.m_time = 10.0f;
    data.m_speed = 0.25f;
    data.m_Direction = glm::vec3(0, 0, 1);
    return data;
  }
  static bool IsCrashPush(const SpeedData& data) { return data.m_speed == 5.0f && data.m_time == 1.0f; }
  // Moves the transform directly, so contact records still show the old place until a later
  // physics step. That is why frames are run between a Place and a check of the contacts.
  void Place(BaseCharacter& rider, const glm::vec3& feet) { rider.GetTransform().SetPosition(feet); }

  // Stays null in the tests with computer riders alone; Frame then skips it.
  PlayerDefault* player = nullptr;
  std::vector<NpcDefault*> npcs;
  RiderEventJournal events;  // what the riders report to the race's listeners
};

TEST_F(RiderContactTest, ContactsAreRecordedThroughTheTriggerCapsulesAndForgottenWhenTheyEnd) {
  player = MakeRider<PlayerDefault>("player", glm::vec3(0, 0.05f, 2));
  NpcDefault* near = AddNpc("near", glm::vec3(1.0f, 0.05f, 2));
  NpcDefault* far = AddNpc("far", glm::vec3(-3.0f, 0.05f, 2));
  ASSERT_TRUE(player && near && far);
  Frames(3);
  EXPECT_TRUE(player->TriggeredCharacters().Contains(*near));
  EXPECT_FALSE(player->TriggeredCharacters().Contains(*far));
  EXPECT_EQ(player->TriggeredCharacters().Size(), 1u) << "not its own colliders";
  EXPECT_TRUE(near->TriggeredCharacters().Contains(*player)) << "a computer rider records the player too";
  EXPECT_FALSE(near->TriggeredCharacters().Contains(*near));
  // The value -1 marks a contact that has not led to a crash. Nobody has been started here, so it
  // is still unset; after a crash it holds a time of 0 or more.
  EXPECT_FLOAT_EQ(player->TriggeredCharacters().ValueOf(*near), -1.0f);
  // Three units is the distance at which `far` was out of reach, so both records of this contact
  // have to go.
  Place(*near, glm::vec3(3.0f, 0.05f, 2));
  Frames(2);
  EXPECT_FALSE(player->TriggeredCharacters().Contains(*near));
  EXPECT_FALSE(near->TriggeredCharacters().Contains(*player));
}

TEST_F(RiderContactTest, AColliderOnTheRidersLayerThatBelongsToNoRiderIsReported) {
  player = MakeRider<PlayerDefault>("player", glm::vec3(0, 0.05f, 2));
  ASSERT_NE(player, nullptr);
  Frames(2);
  engine::GameObject* stray = engine::GameObject::Create("Stray");
  // The layer makes the box look like part of a rider, while no rider component sits on it, so
  // looking up its owner fails.
  stray->SetLayer(static_cast<int>(LayerName::Role));
  stray->GetTransform().SetPosition(glm::vec3(0.9f, 0.9f, 2));
  stray->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  stray->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.2f));
  // Created just before the frames in which the contact begins. The exact match on one element
  // also proves that the warning is not repeated in the second frame.
  engine::LogRecorder log;
  Frames(2);
  EXPECT_THAT(log.Texts(engine::LogLevel::Warning),
              ElementsAre("character == null\uFF0C Can not determine which Charactor the Collider(Stray) belongs to."));
  EXPECT_EQ(player->TriggeredCharacters().Size(), 0u);
}

TEST_F(RiderContactTest, ThePlayerShovesARiderAheadOncePerContact) {
  player = MakeRider<PlayerDefault>("player", glm::vec3(0, 0.05f, 2));
  NpcDefault* ahead = AddNpc("ahead", glm::vec3(0, 0.05f, 2.85f));
  ASSERT_TRUE(player && ahead);
  // Only the player is started. The rider ahead stays unstarted at 0.85 units, close enough for
  // the capsules to meet in the first step.
  player->OnStartGame();
  Frame();
  ASSERT_TRUE(player->TriggeredCharacters().Contains(*ahead));
  EXPECT_TRUE(IsCrashPush(ahead->AdditiveSpeedData())) << "speed 5 for 1 s";
  EXPECT_NEAR(ahead->AdditiveSpeedData().m_Direction.z, 1.0f, 1e-3f) << "forward, away from the player";
  EXPECT_GE(player->TriggeredCharacters().ValueOf(*ahead), 0.0f) << "the time of the crash";
  // Overwrites the first shove. Had any of the next five frames shoved again, the marker would be
  // gone and the check below would fail.
  ahead->RangeSpeed(Marker());
  Frames(5);
  EXPECT_FALSE(IsCrashPush(ahead->AdditiveSpeedData())) << "once per contact";
  // Out of reach, then back: a new contact, a new shove.
  Place(*ahead, player->GetTransform().Position() + glm::vec3(0, 0, 4));
  Frames(2);
  ASSERT_FALSE(player->TriggeredCharacters().Contains(*ahead));
  Place(*ahead, player->GetTransform().Position() + glm::vec3(0, 0, 0.85f));
  Frames(2);
  EXPECT_TRUE(IsCrashPush(ahead->AdditiveSpeedData()));
  EXPECT_THAT(events.lines, ElementsAre("crash player ahead", "crash player ahead")) << "one per contact";
}

TEST_F(RiderContactTest, AComputerRiderShovesTheRiderAheadOnEveryFrameOfTheContact) {
  NpcDefault* behind = AddNpc("behind", glm::vec3(0, 0.05f, 2));
  NpcDefault* ahead = AddNpc("ahead", glm::vec3(0, 0.05f, 2.85f));
  ASSERT_TRUE(behind && ahead);
  behind->OnStartGame();
  Frame();
  ASSERT_TRUE(behind->TriggeredCharacters().Contains(*ahead));
  EXPECT_TRUE(IsCrashPush(ahead->AdditiveSpeedData()));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ahead->RangeSpeed(Marker());
    // Puts the rider back at 0.85 units before each step, because the rider behind is moving and
    // the distance would otherwise drift. The contact therefore never ends, and each pass tests
    // the same one.
    Place(*ahead, behind->GetTransform().Position() + glm::vec3(0, 0, 0.85f));
    Frame();
    EXPECT_TRUE(IsCrashPush(ahead->AdditiveSpeedData())) << "shoved again";
  }
  // Six shoves were seen, one in the first frame and five in the loop, yet there is a single
  // event: reporting is per contact while shoving is per frame.
  EXPECT_THAT(events.lines, ElementsAre("crash behind ahead")) << "reported once for the contact";
}

TEST_F(RiderContactTest, ARiderBehindShovesThePlayerForwardOnce) {
  player = MakeRider<PlayerDefault>("player", glm::vec3(0, 0.05f, 2.85f));
  NpcDefault* behind = AddNpc("behind", glm::vec3(0, 0.05f, 2));
  ASSERT_TRUE(player && behind);
  player->OnStartGame();
  Frame();
  EXPECT_TRUE(IsCrashPush(player->AdditiveSpeedData()));
  EXPECT_NEAR(player->AdditiveSpeedData().m_Direction.z, 1.0f, 1e-3f);
  // A second frame lets the push act on the player's own update. Speed 5 along a direction of z =
  // 1 gives 5 units per second of extra forward speed.
  Frame();
  EXPECT_NEAR(player->AdditiveSpeed(), 5.0f, 1e-4f) << "the push speeds the player up";
}

// The player steers into a computer rider parked beside it, which the test keeps abreast, just to
// its left, at every attack pass.
class SideAttackTest : public RiderContactTest {
 protected:
  void SetUp() override {
    player = MakeRider<PlayerDefault>("player", glm::vec3(0, 0.05f, 2));
    side = MakeRider<NpcDefault>("side", glm::vec3(-0.85f, 0.05f, 2));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both
    // pointers without checking them again.
    ASSERT_TRUE(player && side);
    player->OnStartGame();
    SideFrames(20);
  }
  // One step, then the player's pass with the computer rider abreast.
  void SideFrames(int count) {
    // The step uses the placement of the previous pass, which keeps the contact alive. The rider
    // is then moved to exactly 0.85 left of where the step took the player, before the player's
    // update judges the attack. `side` is not in `npcs`, so nothing updates it here.
    for (int i = 0; i < count; ++i) {
      RunFrame(kStep);
      const glm::vec3 p = player->GetTransform().Position();
      Place(*side, glm::vec3(p.x - 0.85f, p.y, p.z));
      player->OnUpdate(kStep, kStep);
    }
  }
  // Steers by `dx` from where the rider is (a drag from its place).
  void SteerBy(float dx) {
    // The drag is a share of the screen width, dx / 15.5 of it, so the same `dx` steers equally
    // far on any screen. A negative `dx` drags to the left.
    const float width = engine::Input::ScreenWidth();
    player->OnTouchDown(glm::vec3(0, 0, 0));
    player->OnTouchMove(glm::vec3(0, 0, 0), glm::vec3(dx * width / (2.0f * 7.75f), 0, 0));
  }
  // True while the last push on `side` has the attack's speed. It stays true until something
  // replaces that push, so a test must set the marker before it looks for a new attack.
  bool Attacked() const { return side->AdditiveSpeedData().m_speed == player->AttackDeltaSpeed; }

  NpcDefault* side = nullptr;
};

TEST_F(SideAttackTest, SteeringAwayDoesNotAttackSteeringIntoTheRiderDoesOncePerFreeze) {
  ASSERT_TRUE(player->TriggeredCharacters().Contains(*side));
  SteerBy(1.0f);
  SideFrames(5);
  EXPECT_FALSE(Attacked()) << "steering right, the rider on the left is left alone";

  side->RangeSpeed(Marker());
  int frame = 0;
  // The bound of five passes turns a missing attack into a failed assertion instead of an endless
  // loop; the check after it is stricter and allows two.
  while (!Attacked() && frame < 5) {
    SteerBy(-1.0f);
    SideFrames(1);
    ++frame;
  }
  ASSERT_TRUE(Attacked()) << "attacked at once";
  EXPECT_LE(frame, 2);
  EXPECT_THAT(events.lines, ElementsAre("attack player side left"));
  // Read before any further step, so it is the time of the pass that attacked.
  const double attackedAt = engine::Time::GameTime();
  EXPECT_FLOAT_EQ(side->AdditiveSpeedData().m_Direction.x, -1.0f) << "pushed to its left";
  EXPECT_FLOAT_EQ(side->AdditiveSpeedData().m_time, player->AttackDeltaSpeedDuration);
  auto* bike = static_cast<BikeMount*>(side->m_mount.Get());
  EXPECT_TRUE(bike->GetAnimator()->IsTriggerSet("LeftHit"));

  // Not again within the freeze, while still in contact and still steering into it.
  double againAt = -1.0;
  for (int i = 0; i < 60 && againAt < 0.0; ++i) {
    // Renewed on each pass, so Attacked() can only mean an attack made in this pass and not the
    // one measured above.
    side->RangeSpeed(Marker());
    SteerBy(-1.0f);
    SideFrames(1);
    if (Attacked()) againAt = engine::Time::GameTime();
  }
  ASSERT_GT(againAt, 0.0) << "attacked again once the freeze is over";
  // The lower bound gives 1 ms for rounding. The upper one gives two steps, 0.04 s, because an
  // attack can only happen on a frame and the freeze may end between two.
  EXPECT_GE(againAt - attackedAt, player->AttackFreeze - 1e-3);
  EXPECT_LE(againAt - attackedAt, player->AttackFreeze + 2 * kStep);
}

TEST_F(SideAttackTest, AComputerRiderPushedSidewaysMovesItselfAndGetsNoForwardSpeed) {
  SpeedData push;
  push.m_time = 0.2f;
  push.m_speed = 0.5f;
  push.m_curve = engine::AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
  push.m_Direction = glm::vec3(-1, 0, 0);
  Place(*side, glm::vec3(-2.5f, 0.08f, 10));
  side->OnStartGame();
  // From here on Frame updates this rider too, which SetUp left out. It was moved well away from
  // the player first, so no contact adds a push of its own.
  npcs.push_back(side);
  Frame();
  const float x = side->GetTransform().Position().x;
  side->RangeSpeed(push);
  Frame();
  EXPECT_FLOAT_EQ(side->AdditiveSpeed(), 0.0f) << "a pure sideways push adds no forward speed";
  EXPECT_FLOAT_EQ(side->MoveDirection().x, -0.5f);
  Frames(5);
  // The sideways part acts for the first 0.2 x AttackFromBehindHorizontalDuration seconds: that
  // many steps of 0.5 * 0.02 (one more within float rounding of the effect's clock).
  const float steps = 0.2f * side->AttackFromBehindHorizontalDuration / kStep;
  // Each step moves 0.5 * 0.02 = 0.01 units. Aiming half a step past `steps` puts the target
  // midway between the two permitted counts, each 0.005 away, so the 0.006 tolerance accepts both:
  // for 3 steps the target is 0.035, and 0.03 and 0.04 pass.
  EXPECT_NEAR(side->GetTransform().Position().x, x - (steps + 0.5f) * 0.5f * kStep, 0.006f);
}

TEST_F(RiderContactTest, AComputerRiderPacedAboveItsPedalSpeedAndStoppedByANegativePace) {
  NpcDefault* npc = AddNpc("npc", glm::vec3(0, 0.05f, 2));
  ASSERT_NE(npc, nullptr);
  Frames(10);
  npc->m_fixedSpeedData = FixedSpeedData{true, 2.0f};
  npc->OnStartGame();
  // 55 steps, or 1.1 s, are enough for the pedals to reach their full 6. The pace of 2 then comes
  // on top, giving 8.
  Frames(55);
  EXPECT_FLOAT_EQ(npc->PedalSpeed(), 6.0f);
  EXPECT_FLOAT_EQ(npc->MoveDirection().z, 8.0f);
  EXPECT_FLOAT_EQ(npc->Velocity().z, 6.0f) << "the pace is not part of the nominal velocity";
  // 6 - 10 would be -4, so this shows that the sum is held at 0 instead of turning the rider back.
  npc->m_fixedSpeedData = FixedSpeedData{true, -10.0f};
  const float z = npc->GetTransform().Position().z;
  Frames(5);
  EXPECT_EQ(npc->MoveDirection().z, 0.0f);
  EXPECT_GE(npc->GetTransform().Position().z, z - 1e-5f) << "never backward";
}

TEST_F(RiderContactTest, AComputerRiderOverTheEdgeFallsToMinusThreeAndStopsWithoutLosingTheRace) {
  NpcDefault* npc = AddNpc("npc", glm::vec3(3.7f, 0.05f, 2));
  ASSERT_NE(npc, nullptr);
  // Puts the race in its running state, so that the check after the fall can tell an untouched
  // race from a lost one.
  controller->OnStartGame();
  Frames(10);
  npc->OnStartGame();
  Frames(20);
  SpeedData push;
  push.m_time = 2.0f;
  push.m_speed = 3.0f;
  push.m_curve = engine::AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
  push.m_Direction = glm::vec3(1, 0, 0);
  npc->RangeSpeed(push);
  // Leaves as soon as the rider stops running. The limit of 100 frames is the 2 s the push lasts.
  for (int i = 0; i < 100 && npc->m_state == NpcState::Run; ++i) Frame();
  ASSERT_EQ(npc->m_state, NpcState::Rollover);
  EXPECT_EQ(npc->GetRolloverType(), RolloverType::Drop);
  EXPECT_THAT(events.lines, ElementsAre("fall npc drop"));
  // Three seconds is ample: falling 3 units under gravity takes about 0.8 s. The speed is then
  // near 7.7, or 0.15 units a step, so a stop at the first frame below -3 stays above -3.5.
  Frames(150);
  const glm::vec3 stopped = npc->GetTransform().Position();
  EXPECT_LT(stopped.y, -3.0f);
  EXPECT_GT(stopped.y, -3.5f) << "stops just below -3";
  Frames(20);
  EXPECT_EQ(npc->GetTransform().Position(), stopped);
  EXPECT_EQ(controller->GetState(), GameState::Run) << "a computer rider's drop loses nothing";
  auto* bike = static_cast<BikeMount*>(npc->m_mount.Get());
  EXPECT_TRUE(bike->GetController()->IsEnabled()) << "no ragdoll after a drop";
}

}  // namespace

namespace {

// A computer rider never steers, so an obstacle that a rider cannot glance off would hold it for
// the rest of the race. The shipped hydrant, met square-on and a little off its centre line, must
// let the computer rider by and still end the player's race at the touch.
TEST_F(RiderContactTest, RidersMeetingTheShippedHydrantGlanceOffItOrFailAtTheTouch) {
  auto hydrantTemplate = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Track/Obstacle/FireHydrant");
  ASSERT_NE(hydrantTemplate, nullptr);
  ASSERT_NE(map, nullptr);
  struct Case {
    float offset;  // hydrant x minus the rider's lane
    bool player;
  };
  // The player's case has to be last: its touch fails the race, while the computer riders' cases
  // expect the race still to be running.
  const Case cases[] = {{0.004f, false}, {0.1f, false}, {-0.35f, false}, {0.004f, true}};
  controller->OnStartGame();
  float lane = -2.7f;
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + (c.player ? ", the player" : ", a computer rider"));
    engine::GameObject* hydrant = engine::GameObject::Instantiate(hydrantTemplate->Root(), glm::vec3(lane + c.offset, 0, 10),
                                                                  glm::quat(1, 0, 0, 0));
    // Registered with the track as the generator registers its pieces.
    for (engine::Collider* collider : hydrant->GetComponentsInChildren<engine::Collider>())
      map->m_allColliders[collider->GetInstanceID()] = hydrant->GetComponent<BaseElement>();
    BaseCharacter* rider = nullptr;
    // Also stored in the fixture's `player`, since Frame would not update it otherwise. For a
    // computer rider AddNpc appends, which is why `npcs.back()` is this case's rider below.
    if (c.player) rider = player = MakeRider<PlayerDefault>("player", glm::vec3(lane, 0.05f, 2));
    else rider = AddNpc("npc", glm::vec3(lane, 0.05f, 2));
    ASSERT_NE(rider, nullptr);
    Frames(10);
    if (c.player) player->OnStartGame();
    else npcs.back()->OnStartGame();
    Frames(250);  // 5 s: at full speed a free rider is 25 units past the hydrant
    if (c.player) {
      EXPECT_EQ(controller->GetState(), GameState::Fail);
    } else {
      // The hydrant stands at z = 10, so 20 is clearly past it while leaving room for time lost in
      // glancing off.
      EXPECT_GT(rider->GetTransform().Position().z, 20.0f) << "held by the hydrant";
      EXPECT_EQ(npcs.back()->m_state, NpcState::Run) << "no fall";
      EXPECT_EQ(controller->GetState(), GameState::Run);
    }
    lane += 1.8f;  // each case in a lane of its own
  }
}

// The slowest start tier of a curve may give a computer rider no pace at all: its pedals alone
// must get it going, wherever on the road's surface the clone came to stand.
TEST_F(RiderContactTest, AComputerRiderWithoutPaceSetsOffFromWhereverItStands) {
  const float heights[] = {0.0f, 0.002f, 0.03f};
  float x = -2.7f;
  for (float y : heights) {
    SCOPED_TRACE("placed at y " + std::to_string(y));
    NpcDefault* npc = AddNpc("npc", glm::vec3(x, y, 3));
    ASSERT_NE(npc, nullptr);
    x += 1.8f;
    Frames(10);
    // With a pace of 0 the forward speed comes from the pedals alone.
    npc->m_fixedSpeedData = FixedSpeedData{true, 0.0f};
    npc->OnStartGame();
    Frames(100);
    EXPECT_FLOAT_EQ(npc->PedalSpeed(), 6.0f);
    // The rider starts at z = 3 and has 2 s. Twelve units would be possible at a constant 6, so
    // asking for 7 leaves room for speeding up.
    EXPECT_GT(npc->GetTransform().Position().z, 10.0f);
  }
}

TEST_F(RiderContactTest, AComputerRiderJumpsOffTheGroundAndLandsAgain) {
  NpcDefault* npc = AddNpc("npc", glm::vec3(0, 0.05f, 2));
  ASSERT_NE(npc, nullptr);
  Frames(10);
  npc->OnStartGame();
  Frames(55);
  npc->Jump(5.0f);
  float highest = 0.0f;
  // 80 steps are 1.6 s, while a jump at 5 is in the air for about 2 * 5 / g = 1.02 s, so the rider
  // has landed and settled before the height is checked.
  for (int i = 0; i < 80; ++i) {
    Frame();
    highest = std::max(highest, npc->GetTransform().Position().y);
  }
  // Its short ground ray must not find its own body: 5 up at full speed rises 5^2 / 2g = 1.27.
  EXPECT_GT(highest, 1.0f);
  EXPECT_NEAR(npc->GetTransform().Position().y, 0.08f, 0.03f) << "landed again";
  EXPECT_FLOAT_EQ(npc->PedalSpeed(), 6.0f);
}

TEST_F(RiderContactTest, TheRiderTemplateCarriesBothRidersATriggerCapsuleAndEightSkins) {
  auto bike = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Role/Role02");
  ASSERT_NE(bike, nullptr);
  const engine::GameObject& root = bike->Root();
  ASSERT_NE(root.GetComponent<PlayerDefault>(), nullptr);
  ASSERT_NE(root.GetComponent<NpcDefault>(), nullptr);
  EXPECT_FALSE(root.GetComponent<PlayerDefault>()->IsEnabled()) << "the roster enables the one it keeps";
  EXPECT_FALSE(root.GetComponent<NpcDefault>()->IsEnabled());
  int triggers = 0;
  for (const engine::Collider* collider : root.GetComponentsInChildren<engine::Collider>(true)) {
    EXPECT_EQ(collider->GetGameObject().GetLayer(), static_cast<int>(LayerName::Role)) << collider->GetGameObject().GetName();
    // A bool adds 0 or 1, so this counts the trigger colliders; contacts between riders rely on
    // there being exactly one.
    triggers += collider->IsTrigger();
  }
  EXPECT_EQ(triggers, 1);
  const auto& skins = root.GetComponent<BaseMount>()->GetMountSkin().Skins();
  ASSERT_GE(skins.size(), 8u);
  // Compares each pair once. The summed difference of the three channels must exceed 0.1, so two
  // colours that differ by 0.05 in red alone would count as the same.
  for (std::size_t a = 0; a < skins.size(); ++a)
    for (std::size_t b = a + 1; b < skins.size(); ++b) {
      const engine::Color& x = skins[a].m_uiColor;
      const engine::Color& y = skins[b].m_uiColor;
      EXPECT_GT(std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b), 0.1f) << a << " and " << b;
    }
}

}  // namespace
