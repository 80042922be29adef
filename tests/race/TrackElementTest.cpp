#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/log/LogRecorder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleEffect.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "race/AccelerateBandTrigger.h"
#include "race/AddSpeedJumpboardTile.h"
#include "race/ExpressBoxTrigger.h"
#include "race/FinishedTrigger.h"
#include "race/FireHydrantEnemy.h"
#include "race/GameController.h"
#include "race/JumpboardTile.h"
#include "race/LayerName.h"
#include "race/ManholeCoverTrigger.h"
#include "race/TileDefault.h"
#include "tests/framework/FrameworkTest.h"
#include "tests/race/RaceTestControllers.h"
#include "tests/support/RiderEventJournal.h"
#include "tests/support/RiderStandIn.h"

namespace {

using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Riders cover 6 units a second, so one step moves them 0.12 along z: 30 steps make 3.6 and 40
// make 4.8. The step counts in the tests rest on this.
constexpr float kStep = 0.02f;

int Layer(LayerName name) { return static_cast<int>(name); }

// Riders on real bikes in a real physics world, on a floor of the ground layer, in a race whose
// track registry holds the pieces each test builds, as the generator registers its pieces.
class TrackElementTest : public FrameworkTest {
 protected:
  TrackElementTest() {
    // Comes before the scene is loaded, because the scene names the RecordingMap type and can only
    // create it once it is registered.
    RegisterRecordingControllers();
    WriteFile("Scenes/Track.json", R"({"objects": [{"name": "GameController",
      "components": [{"type": "GameController", "m_mapController": "GameController/map"}],
      "children": [{"name": "map", "components": [{"type": "RecordingMap"}]}]}]})");
    EXPECT_NE(engine::SceneLoader::Current().LoadScene("Track"), nullptr);
    RunFrame(kStep);
    controller = GameController::TheController();
    // ASSERT cannot be used in a constructor, so a failed set-up leaves the pointers null and each
    // test starts by asserting that map is set.
    EXPECT_NE(controller, nullptr);
    if (controller) map = controller->GetMapController();
    GameObject* floor = GameObject::Create("Floor");
    floor->SetLayer(Layer(LayerName::Ground));
    // With a height of 1 the floor's top lies at y = 0, just under the riders' start height of
    // 0.05. It reaches from z = -10 to 90 and from x = -20 to 20.
    floor->GetTransform().SetPosition(glm::vec3(0.0f, -0.5f, 40.0f));
    floor->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(40.0f, 1.0f, 100.0f));
  }

  // A piece root at the origin carrying element E.
  template <class E>
  E& MakePiece(const std::string& name) {
    // The root stays at the origin, so the centres given to AddBox can be read as world positions.
    return *GameObject::Create(name)->template AddComponent<E>();
  }

  // A box under the piece: a trigger volume, or a solid obstacle.
  engine::BoxCollider& AddBox(BaseElement& piece, const std::string& name, const glm::vec3& center, const glm::vec3& size,
                              bool trigger) {
    GameObject* box = GameObject::Create(name, &piece.GetTransform());
    // Follows the shipped pieces: trigger volumes on the Trigger layer, solid obstacles on the
    // Enemy layer.
    box->SetLayer(Layer(trigger ? LayerName::Trigger : LayerName::Enemy));
    box->GetTransform().SetPosition(center);
    auto* collider = box->AddComponent<engine::BoxCollider>();
    collider->SetSize(size);
    collider->SetIsTrigger(trigger);
    return *collider;
  }

  // Every collider on the piece and its active descendants maps to its element; then its OnInit.
  void Register(BaseElement& element) {
    // Call this once per piece, after its last box: a collider added later has no entry in the
    // registry, so contacts with it would not lead to the element.
    map->m_allElements.emplace_back(&element);
    for (engine::Collider* collider : element.GetGameObject().GetComponentsInChildren<engine::Collider>())
      map->m_allColliders[collider->GetInstanceID()] = engine::Ref<BaseElement>(&element);
    element.OnInit();
  }

  static SpeedData Boost() {
    SpeedData data;
    data.m_time = 1.5f;
    data.m_speed = 2.5f;
    // Falls in a straight line from 1 to 0, so it reads 0.5 at the halfway point, which a later
    // test relies on.
    data.m_curve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    // Deliberately not of length 1: if the direction were normalised on its way to the rider, it
    // would arrive as (0, 0, 1) and the comparison would fail.
    data.m_Direction = glm::vec3(0.0f, 0.0f, 2.0f);
    return data;
  }

  void Steps(int count) { RunFrames(count, kStep); }

  // What the elements report to the race's listeners.
  RiderEventJournal events;
  GameController* controller = nullptr;
  MapController* map = nullptr;
};

TEST_F(TrackElementTest, AJumpBoardLaunchesEveryRiderFromItsLaunchVolumeOnly) {
  ASSERT_NE(map, nullptr);
  auto& board = MakePiece<JumpboardTile>("Jumpboard");
  AddBox(board, "Ramp", glm::vec3(0, 0.5f, 2.5f), glm::vec3(12, 3, 0.5f), true);
  // Both volumes belong to the board, but only the one referenced here may launch. The ramp ends
  // at z = 2.75 and this one begins at 4.75, so the first 30 steps cross the ramp alone.
  board.m_addSpeedCollider = &AddBox(board, "Launch", glm::vec3(0, 0.5f, 5), glm::vec3(12, 3, 0.5f), true);
  board.m_addJumpSpeed = 7.0f;
  Register(board);
  auto* player = MakeRiderStandIn<PlayerStandIn>("Player", glm::vec3(-3, 0.05f, 0));
  auto* npc = MakeRiderStandIn<NpcStandIn>("Npc", glm::vec3(3, 0.05f, 0));
  ASSERT_TRUE(player && npc);

  Steps(30);  // 3.6 along: through the ramp's volume only
  EXPECT_THAT(player->journal, IsEmpty());
  EXPECT_THAT(npc->journal, IsEmpty());
  Steps(30);  // through the launch volume
  for (auto* journal : {&player->journal, &npc->journal}) EXPECT_THAT(*journal, ElementsAre("Jump 7"));
  // Both riders reach the volume at the same z, so the order of their two reports is left open.
  EXPECT_THAT(events.lines, ::testing::UnorderedElementsAre("Player jumpBoard", "Npc jumpBoard"));
  Steps(30);
  // 7 units per second up reach 7^2 / (2 g) = 2.5 above the board.
  EXPECT_GT(player->highest, 2.0f) << "the launch lifts the bike off the ground";
  // The limit of 2 leaves room below the ideal 2.5 for losses from stepping.
  EXPECT_GT(npc->highest, 2.0f);
}

TEST_F(TrackElementTest, AJumpBoardWithASpeedStripJumpsFirstThenSpeedsUp) {
  ASSERT_NE(map, nullptr);
  const SpeedData boost = Boost();
  // Lane -3: a jump volume, then a speed volume. Lane 3: one volume that is both.
  auto& split = MakePiece<AddSpeedJumpboardTile>("Split");
  // The jump speed of this piece is left at its default, which shows up as "Jump 5"; the other
  // piece sets 4. The volumes are 8 high, up to y = 4.5, so a rider still in the air from the
  // jump, about 1.3 up at most, also meets the strip.
  split.m_jumpCollider = &AddBox(split, "Jump", glm::vec3(-3, 0.5f, 3), glm::vec3(2, 8, 0.5f), true);
  split.m_addSpeedCollider = &AddBox(split, "Strip", glm::vec3(-3, 0.5f, 9), glm::vec3(2, 8, 0.5f), true);
  // Belongs to the piece but is neither of its two references, so riding through it must add
  // nothing to the journal.
  AddBox(split, "Side", glm::vec3(-3, 0.5f, 12), glm::vec3(2, 8, 0.5f), true);
  split.m_speedData = boost;
  auto& both = MakePiece<AddSpeedJumpboardTile>("Both");
  both.m_jumpCollider = both.m_addSpeedCollider = &AddBox(both, "JumpStrip", glm::vec3(3, 0.5f, 3), glm::vec3(2, 8, 0.5f), true);
  both.m_speedData = boost;
  both.m_addJumpSpeed = 4.0f;
  Register(split);
  Register(both);
  auto* left = MakeRiderStandIn<NpcStandIn>("Left", glm::vec3(-3, 0.05f, 0));
  auto* right = MakeRiderStandIn<PlayerStandIn>("Right", glm::vec3(3, 0.05f, 0));
  ASSERT_TRUE(left && right);

  Steps(40);  // 4.8 along: past the jump volumes
  EXPECT_THAT(left->journal, ElementsAre("Jump 5"));
  EXPECT_THAT(right->journal, ElementsAre("Jump 4", "RangeSpeed 2.5 for 1.5"));
  Steps(80);  // past the strip and the side volume
  EXPECT_THAT(left->journal, ElementsAre("Jump 5", "RangeSpeed 2.5 for 1.5"));
  // The right rider jumps and speeds up in one volume at z = 3, while the left one reaches its
  // strip only at z = 9, which puts its speedBand last.
  EXPECT_THAT(events.lines, ElementsAre("Left jumpBoard", "Right jumpBoard", "Right speedBand", "Left speedBand"));
  ASSERT_EQ(left->effects.size(), 1u);
  EXPECT_EQ(left->effects[0].m_Direction, boost.m_Direction) << "the rider gets the designer's record as it is";
  EXPECT_FLOAT_EQ(left->effects[0].m_curve.Evaluate(0.5f), 0.5f);
}

// A speed band and a manhole cover give their effect for every volume a rider enters, to every rider.
TEST_F(TrackElementTest, SpeedBandsAndManholeCoversGiveTheirEffectForEveryVolumeEntered) {
  ASSERT_NE(map, nullptr);
  struct Case {
    const char* name;
    // Each class has its own m_speedData, so a small function per case creates the piece and fills
    // the record, and the rest of the test needs only BaseElement.
    std::function<BaseElement&(const SpeedData&)> make;
    const char* reported;
  };
  const Case cases[] = {
      {"speed band",
       [this](const SpeedData& data) -> BaseElement& {
         auto& band = MakePiece<AccelerateBandTrigger>("Band");
         band.m_speedData = data;
         return band;
       },
       "speedBand"},
      {"manhole cover",
       [this](const SpeedData& data) -> BaseElement& {
         auto& cover = MakePiece<ManholeCoverTrigger>("Cover");
         cover.m_speedData = data;
         return cover;
       },
       "manholeCover"},
  };
  // The first case uses lanes -12 and -6 with boxes from x = -14 to -4, the second lanes 2 and 8
  // with boxes from 0 to 10. Pieces and riders of the first case stay in the scene, so the ranges
  // must not overlap.
  float lane = -12.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpeedData brake = Boost();
    // Both classes get a negative speed, which shows that the band too passes on its record
    // whatever the sign.
    brake.m_speed = -4.0f;
    BaseElement& element = c.make(brake);
    AddBox(element, "First", glm::vec3(lane + 3, 0.5f, 3), glm::vec3(10, 2, 0.5f), true);
    AddBox(element, "Second", glm::vec3(lane + 3, 0.5f, 6), glm::vec3(10, 2, 0.5f), true);
    Register(element);
    auto* player = MakeRiderStandIn<PlayerStandIn>("Player", glm::vec3(lane, 0.05f, 0));
    auto* npc = MakeRiderStandIn<NpcStandIn>("Npc", glm::vec3(lane + 6, 0.05f, 0));
    ASSERT_TRUE(player && npc);
    Steps(80);
    for (auto* journal : {&player->journal, &npc->journal})
      EXPECT_THAT(*journal, ElementsAre("RangeSpeed -4 for 1.5", "RangeSpeed -4 for 1.5"));
    const std::string reported = c.reported;
    EXPECT_THAT(events.lines, ::testing::UnorderedElementsAre("Player " + reported, "Player " + reported,
                                                              "Npc " + reported, "Npc " + reported));
    // The event journal is shared by the whole test, so it is emptied before the next case counts
    // its own reports.
    events.lines.clear();
    lane += 14.0f;
  }
}

// A parcel box: a rider runs into it; its loose parts are placed, at that contact, around the
// rider, so that their distances are exact.
class ExpressBoxTest : public TrackElementTest {
 protected:
  void MakeBox(float crateHeight) {
    box = &MakePiece<ExpressBoxTrigger>("Parcels");
    // Centred at half its height, the crate stands on the floor whatever height is asked for. Its
    // front face is at z = 5.5.
    AddBox(*box, "Crate", glm::vec3(0, crateHeight * 0.5f, 6), glm::vec3(3, crateHeight, 1), false);
    box->m_speedData = Boost();
    for (const char* name : {"AtRadius", "Beyond", "Above", "Behind"}) {
      GameObject* part = GameObject::Create(name, &box->GetTransform());
      part->SetLayer(Layer(LayerName::Enemy));
      part->GetTransform().SetPosition(glm::vec3(30, 5, 0));  // out of reach until placed
      part->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.2f));
      // Without gravity a part keeps its velocity until the burst changes it, so the tests can
      // compare velocities exactly.
      part->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
      parts.push_back(part->GetComponent<engine::Rigidbody>());
    }
    // The parts fly through the floor and the other parts rather than bounce off them.
    engine::Physics::IgnoreLayerCollision(Layer(LayerName::Enemy), Layer(LayerName::Ground));
    engine::Physics::IgnoreLayerCollision(Layer(LayerName::Enemy), Layer(LayerName::Enemy));
    GameObject* burst = GameObject::Create("Burst", &box->GetTransform());
    box->m_burstParticle = burst->AddComponent<engine::ParticleEffect>();
    // Stopped beforehand, so that particles seen later come from the burst.
    box->m_burstParticle->Stop();
    // Comes last because OnInit collects the rigid bodies. The crate has none, so the box ends up
    // with exactly the four parts.
    Register(*box);
  }

  // At the rider's first contact with the crate: the parts at exactly the box's radius (3) to the
  // right, at 3.2 to the left, 2.5 straight above and 2 behind, each already moving.
  void PlacePartsAtFirstContact(PlayerStandIn& rider) {
    // The parts have to be in place before the box handles the hit, as the burst measures their
    // distances from the rider at that moment.
    rider.beforeContact = [this, &rider](const engine::ControllerColliderHit& hit) {
      // Contacts with the floor come through here too, and the crate can be hit again; only the
      // first crate contact may move the parts.
      if (placed || hit.collider->GetGameObject().GetName() != "Crate") return;
      placed = true;
      riderAtContact = rider.GetTransform().Position();
      groundedAtContact = rider.m_mount->IsGrounded();
      const glm::vec3 offsets[] = {{3, 0, 0}, {-3.2f, 0, 0}, {0, 2.5f, 0}, {0, 0, -2}};
      for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i]->GetTransform().SetPosition(riderAtContact + offsets[i]);
        // This old velocity tells setting from adding: the part on the right must end at (600, 0,
        // 0), while adding would give (600, 0, -1).
        parts[i]->SetVelocity(glm::vec3(0, 0, -1));
      }
    };
  }

  ExpressBoxTrigger* box = nullptr;
  std::vector<engine::Rigidbody*> parts;
  bool placed = false;
  glm::vec3 riderAtContact{0.0f};
  bool groundedAtContact = false;
};

TEST_F(ExpressBoxTest, PartsWithinTheRadiusFlyOffSidewaysAndAGroundedRiderSpeedsUp) {
  ASSERT_NE(map, nullptr);
  MakeBox(1.5f);
  ASSERT_EQ(box->m_rigidboys.size(), 4u) << "OnInit collects the parts";
  auto* rider = MakeRiderStandIn<PlayerStandIn>("Rider", glm::vec3(0, 0.05f, 0));
  ASSERT_NE(rider, nullptr);
  PlacePartsAtFirstContact(*rider);
  // Goes one step at a time and stops at the contact, so the velocities below are read in the same
  // step as the burst.
  for (int i = 0; i < 80 && !placed; ++i) Steps(1);
  ASSERT_TRUE(placed) << "the rider ran into the crate";
  EXPECT_TRUE(groundedAtContact);
  ASSERT_FALSE(rider->journal.empty());
  // Only the first entry is checked, since a rider pressed against the crate may touch it again
  // and add more.
  EXPECT_EQ(rider->journal[0], "RangeSpeed 2.5 for 1.5");
  ASSERT_FALSE(events.lines.empty());
  EXPECT_EQ(events.lines[0], "Rider parcelBox");

  const glm::vec3 thrown = parts[0]->GetVelocity();
  EXPECT_NEAR(thrown.x, 600.0f, 1e-3f) << "set to 600 away from the rider, not added to its old velocity";
  EXPECT_NEAR(thrown.y, 0.0f, 1e-3f);
  EXPECT_NEAR(thrown.z, 0.0f, 1e-3f);
  const glm::vec3 behind = parts[3]->GetVelocity();
  EXPECT_NEAR(behind.z, -600.0f, 1e-3f);
  EXPECT_EQ(parts[1]->GetVelocity(), glm::vec3(0, 0, -1)) << "3.2 away stays out of the burst";
  // The offset (0, 2.5, 0) has no horizontal part, and normalising a zero vector would divide by
  // zero. The part is within the radius, so it loses its old velocity but gets no new direction.
  const glm::vec3 above = parts[2]->GetVelocity();
  EXPECT_EQ(above, glm::vec3(0.0f)) << "straight above has no horizontal way out: stopped, not NaN";

  const float beyondX = parts[1]->GetTransform().Position().x;
  Steps(5);
  EXPECT_FALSE(box->m_burstParticle->Particles().empty()) << "the box bursts into particles as its parts fly";
  // 5 steps are 0.1 seconds, in which 600 units a second cover about 60, so 50 leaves a margin.
  EXPECT_GT(parts[0]->GetTransform().Position().x, riderAtContact.x + 3 + 50) << "the real body flies off";
  EXPECT_NEAR(parts[1]->GetTransform().Position().x, beyondX, 1e-4f);
}

TEST_F(ExpressBoxTest, ARiderInTheAirThrowsThePartsButGetsNoSpeed) {
  ASSERT_NE(map, nullptr);
  MakeBox(4.0f);
  // The crate's face is at most 1.5 ahead, about 0.25 seconds of riding, while falling 1.5 takes
  // about 0.55. The rider therefore hits it in the air, and a crate 4 high is tall enough to be
  // met there.
  auto* rider = MakeRiderStandIn<PlayerStandIn>("Rider", glm::vec3(0, 1.5f, 4));
  ASSERT_NE(rider, nullptr);
  PlacePartsAtFirstContact(*rider);
  for (int i = 0; i < 40 && !placed; ++i) Steps(1);
  ASSERT_TRUE(placed);
  EXPECT_FALSE(groundedAtContact);
  EXPECT_GT(riderAtContact.y, 0.5f);
  EXPECT_THAT(rider->journal, IsEmpty());
  EXPECT_THAT(events.lines, ::testing::Contains("Rider parcelBox")) << "a burst in the air is reported too";
  EXPECT_NEAR(parts[0]->GetVelocity().x, 600.0f, 1e-3f);
}

TEST_F(TrackElementTest, AFireHydrantEndsThePlayersRaceAtOnceButNotAComputerRiders) {
  ASSERT_NE(map, nullptr);
  auto& hydrant = MakePiece<FireHydrantEnemy>("Hydrant");
  // The computer rider's hydrant stands nearer than the player's. After 40 steps only the computer
  // rider has hit one, so the state can be checked before the player's contact changes it.
  AddBox(hydrant, "NpcHydrant", glm::vec3(3, 0.5f, 3), glm::vec3(1, 1, 1), false);
  AddBox(hydrant, "PlayerHydrant", glm::vec3(-3, 0.5f, 6), glm::vec3(1, 1, 1), false);
  Register(hydrant);
  auto* npc = MakeRiderStandIn<NpcStandIn>("Npc", glm::vec3(3, 0.05f, 0));
  auto* player = MakeRiderStandIn<PlayerStandIn>("Player", glm::vec3(-3, 0.05f, 0));
  ASSERT_TRUE(npc && player);
  controller->OnStartGame();
  engine::LogRecorder log;

  Steps(40);  // the computer rider is pressed against its hydrant
  // Several contacts are required, so the state below holds under repeated hits and not just after
  // one.
  EXPECT_GT(std::count(npc->contacts.begin(), npc->contacts.end(), "NpcHydrant"), 3);
  EXPECT_EQ(controller->GetState(), GameState::Run);
  Steps(40);  // and so is the player, contact after contact
  EXPECT_GT(std::count(player->contacts.begin(), player->contacts.end(), "PlayerHydrant"), 3);
  EXPECT_EQ(controller->GetState(), GameState::Fail);
  const auto lines = log.Texts();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "gameController.state = GameState.Fail"), 1)
      << "one result however many contacts";
  EXPECT_THAT(player->journal, IsEmpty()) << "no fall, no state change: the race just ends";
  // Every contact is reported, the computer rider's too: a listener sees what the element met.
  EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "Npc hydrant"),
            std::count(npc->contacts.begin(), npc->contacts.end(), "NpcHydrant"));
  EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "Player hydrant"),
            std::count(player->contacts.begin(), player->contacts.end(), "PlayerHydrant"));
}

TEST_F(TrackElementTest, TheFinishWinsThePlayersRaceAndLetsComputerRidersRideOn) {
  ASSERT_NE(map, nullptr);
  auto& finish = MakePiece<FinishedTrigger>("Finish");
  // As with the hydrants, the computer rider's line comes first: after 4.8 units it has been
  // crossed, while the player's begins at z = 5.75.
  AddBox(finish, "NpcLine", glm::vec3(3, 1, 3), glm::vec3(2, 2, 0.5f), true);
  AddBox(finish, "PlayerLine", glm::vec3(-3, 1, 6), glm::vec3(2, 2, 0.5f), true);
  Register(finish);
  auto* npc = MakeRiderStandIn<NpcStandIn>("Npc", glm::vec3(3, 0.05f, 0));
  auto* player = MakeRiderStandIn<PlayerStandIn>("Player", glm::vec3(-3, 0.05f, 0));
  ASSERT_TRUE(npc && player);
  controller->OnStartGame();
  // Created after the start of the game, so lines logged by the start itself stay out of the exact
  // lists below.
  engine::LogRecorder log;

  Steps(40);
  EXPECT_THAT(log.Texts(), ElementsAre("FinishedTrigger--OnTriggerEnterHandler->"));
  EXPECT_THAT(npc->journal, IsEmpty());
  EXPECT_EQ(npc->m_state, NpcState::Idle);
  EXPECT_EQ(controller->GetState(), GameState::Run);
  EXPECT_GT(npc->GetTransform().Position().z, 4.0f) << "it rides on";

  Steps(30);
  // The trigger logs for either rider, but the Win line follows only the second entry, the
  // player's.
  EXPECT_THAT(log.Texts(), ElementsAre("FinishedTrigger--OnTriggerEnterHandler->", "FinishedTrigger--OnTriggerEnterHandler->",
                                       "gameController.state = GameState.Win"));
  EXPECT_THAT(player->journal, ElementsAre("StateEnter 3"));
  EXPECT_EQ(player->m_state, PlayerState::Win);
  EXPECT_EQ(controller->GetState(), GameState::Win);
}

// A jump board just before the finish can throw the player high over the road: the shipped
// finish line must still catch it, at any height a jump reaches.
TEST_F(TrackElementTest, TheShippedFinishLineCatchesAPlayerFlyingHighOverIt) {
  ASSERT_NE(map, nullptr);
  auto line = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Track/FinishLine");
  ASSERT_NE(line, nullptr);
  // glm::quat takes w first, so (1, 0, 0, 0) means no rotation.
  GameObject* finish = GameObject::Instantiate(line->Root(), glm::vec3(0, 0, 7), glm::quat(1, 0, 0, 0));
  Register(*finish->GetComponent<BaseElement>());
  auto* player = MakeRiderStandIn<PlayerStandIn>("Player", glm::vec3(0, 0.05f, 0));
  ASSERT_NE(player, nullptr);
  controller->OnStartGame();
  Steps(5);
  player->Jump(16.0f);  // 16 up: about 11 above the road as it passes the line
  // 65 steps in all carry the player 7.8 along, just past the 7.5 checked below.
  Steps(60);
  // Shows that the player really was high up; a low pass over the line would prove nothing about
  // its height.
  EXPECT_GT(player->highest, 8.0f);
  EXPECT_GT(player->GetTransform().Position().z, 7.5f) << "past the line";
  EXPECT_EQ(player->m_state, PlayerState::Win);
  EXPECT_EQ(controller->GetState(), GameState::Win);
}

TEST_F(TrackElementTest, APlainPieceAndUnregisteredCollidersReachNothing) {
  ASSERT_NE(map, nullptr);
  auto& plain = MakePiece<TileDefault>("Plain");
  AddBox(plain, "Bump", glm::vec3(0, 0.5f, 3), glm::vec3(2, 1, 1), false);
  AddBox(plain, "Gate", glm::vec3(0, 0.5f, 1.5f), glm::vec3(2, 2, 0.5f), true);
  Register(plain);
  auto& unregistered = MakePiece<AccelerateBandTrigger>("Unregistered");
  // Register is not called for this piece, so its volume has no entry in the registry and OnInit
  // does not run. The rider crosses it at z = 1, before the plain piece.
  AddBox(unregistered, "Band", glm::vec3(0, 0.5f, 1), glm::vec3(2, 2, 0.5f), true);
  auto* rider = MakeRiderStandIn<PlayerStandIn>("Rider", glm::vec3(0, 0.05f, 0));
  ASSERT_NE(rider, nullptr);
  engine::LogRecorder log;
  Steps(40);
  EXPECT_GT(std::count(rider->contacts.begin(), rider->contacts.end(), "Bump"), 3);
  // The floor is an unregistered collider as well, touched again and again, so the lookup has to
  // ignore unknown colliders without logging a warning or an error.
  EXPECT_GT(std::count(rider->contacts.begin(), rider->contacts.end(), "Floor"), 3);
  EXPECT_THAT(rider->journal, IsEmpty());
  EXPECT_THAT(log.Texts(engine::LogLevel::Warning), IsEmpty());
  EXPECT_THAT(log.Texts(engine::LogLevel::Error), IsEmpty());
}

}  // namespace
