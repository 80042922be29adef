/*
 * Checks the roster and the camera on the loaded race scene: where riders stand, how they are
 * named and ranked, how computer riders get their speeds, and how the camera rig follows the
 * player. The fixture loads the scene, runs a frame and keeps pointers to the controllers;
 * CreateField then sets the number of birth points and builds the riders from them. Roster tests
 * mostly place riders by hand and call OnUpdate with chosen times, while camera tests run whole
 * frames because the rig moves in the fixed steps. In both, the field has to exist before
 * OnStartGame is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/SceneLoader.h"
#include "engine/log/LogRecorder.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/GameObject.h"
#include "race/CameraController.h"
#include "race/GameController.h"
#include "race/MapController.h"
#include "race/RoleController.h"
#include "riders/PlayerDefault.h"
#include "riders/SpeedData.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// The shipped race scene with its real roster, camera, track and rider template.
class RoleControllerTest : public FrameworkTest {
 protected:
  // A constructor cannot use ASSERT, so a failed load is only recorded and the pointers stay null.
  // That is why the tests check roster or camera before they use it.
  RoleControllerTest() {
    EXPECT_NE(engine::SceneLoader::Current().LoadScene("Game"), nullptr);
    RunFrame(0.02f);
    controller = GameController::TheController();
    EXPECT_NE(controller, nullptr);
    if (!controller) return;
    map = controller->GetMapController();
    roster = controller->GetRoleController();
    camera = controller->GetCameraController();
  }

  // Birth points kept to the first `count` (the scene has eight), then the field.
  void CreateField(std::size_t count = 8) {
    // An added point takes its z from its own index: growing from 8 to 11 puts the new ones at
    // -24, -27 and -30. The size is read before the point is appended.
    while (map->m_birthPoints.size() < count) {
      engine::GameObject* extra = engine::GameObject::Create("Extra");
      extra->GetTransform().SetPosition(glm::vec3(0.0f, 0.0f, -3.0f * static_cast<float>(map->m_birthPoints.size())));
      map->m_birthPoints.emplace_back(extra);
    }
    // Only has an effect when the row is shortened. The dropped points leave the list, but their
    // objects are not destroyed here.
    map->m_birthPoints.resize(count);
    roster->CreateCharacters();
  }

  // Keeps x and y, so a rider changes its progress along the track but not its lane.
  static void PutAtZ(BaseCharacter& rider, float z) {
    glm::vec3 p = rider.GetTransform().Position();
    p.z = z;
    rider.GetTransform().SetPosition(p);
  }

  // Borrowed from the loaded scene. After an engine restart they must be fetched again, as the
  // frame rate test does.
  GameController* controller = nullptr;
  MapController* map = nullptr;
  RoleController* roster = nullptr;
  CameraController* camera = nullptr;
};

TEST_F(RoleControllerTest, TheSceneShowsTheBrowseRiderAtSetUp) {
  ASSERT_NE(roster, nullptr);
  ASSERT_NE(roster->m_player, nullptr);
  EXPECT_EQ(roster->m_player->GetGameObject().GetName(), "player");
  const glm::vec3 browse = map->m_browseBirthPoint->GetTransform().Position();
  EXPECT_FLOAT_EQ(roster->m_player->GetTransform().Position().z, browse.z);
  // Before the field is created, the browse rider is the only character in the roster.
  EXPECT_EQ(roster->m_allCharacters.size(), 1u);
}

TEST_F(RoleControllerTest, TheFieldStandsOnTheBirthPointsWithNamesSkinsAndColliders) {
  ASSERT_NE(roster, nullptr);
  CreateField(8);
  ASSERT_EQ(roster->m_npcs.size(), 7u);
  // There is no npc_5 because the player takes birth point 5. Names follow the birth point's
  // index, while skins follow the place in m_npcs: npc_6 is at k = 5 and so has skin 6.
  const std::vector<std::string> expected = {"npc_0", "npc_1", "npc_2", "npc_3", "npc_4", "npc_6", "npc_7"};
  for (std::size_t k = 0; k < roster->m_npcs.size(); ++k) {
    BaseNpcCharacter* npc = roster->m_npcs[k].Get();
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->GetGameObject().GetName(), expected[k]);
    EXPECT_EQ(npc->m_data.m_skinIndex, static_cast<int>(k) + 1);
    // A rider carries one kind of character only; the player is checked for the reverse below.
    EXPECT_EQ(npc->GetGameObject().GetComponent<BasePlayerCharacter>(), nullptr);
  }
  BasePlayerCharacter* player = roster->m_player.Get();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetGameObject().GetName(), "player");
  EXPECT_EQ(player->m_data.m_skinIndex, 0);
  EXPECT_EQ(player->GetGameObject().GetComponent<BaseNpcCharacter>(), nullptr);
  const glm::vec3 sixth = map->m_birthPoints[5]->GetTransform().Position();
  EXPECT_FLOAT_EQ(player->GetTransform().Position().x, sixth.x);
  EXPECT_FLOAT_EQ(player->GetTransform().Position().z, sixth.z);
  ASSERT_EQ(roster->m_allCharacters.size(), 8u);
  // The player leads this list although it stands sixth in the row. The ranking relies on that
  // order to settle ties.
  EXPECT_EQ(roster->m_allCharacters[0].Get(), player);
  // Every collider of every rider leads back to its rider.
  for (const auto& rider : roster->m_allCharacters) {
    const auto colliders = rider->GetGameObject().GetComponentsInChildren<engine::Collider>();
    ASSERT_FALSE(colliders.empty());
    for (engine::Collider* collider : colliders) EXPECT_EQ(roster->GetCharacterByCollider(collider), rider.Get());
  }
  EXPECT_EQ(roster->GetCharacterByCollider(nullptr), nullptr);
  // An unknown ID gives null, just as a null collider does, so a caller has to expect null for
  // anything that is not a rider.
  EXPECT_EQ(roster->GetCharacterByColliderID(-12345), nullptr);
}

TEST_F(RoleControllerTest, AShortRowPutsThePlayerOnTheLastBirthPoint) {
  ASSERT_NE(roster, nullptr);
  CreateField(3);
  ASSERT_NE(roster->m_player, nullptr);
  ASSERT_EQ(roster->m_npcs.size(), 2u);
  EXPECT_EQ(roster->m_npcs[0]->GetGameObject().GetName(), "npc_0");
  EXPECT_EQ(roster->m_npcs[1]->GetGameObject().GetName(), "npc_1");
  EXPECT_FLOAT_EQ(roster->m_player->GetTransform().Position().z, map->m_birthPoints[2]->GetTransform().Position().z);
  // The index is 5 or the last point, whichever is smaller: one point gives 0, three give 2,
  // eleven still give 5.
  EXPECT_EQ(RoleController::PlayerBirthIndex(1), 0);
  EXPECT_EQ(RoleController::PlayerBirthIndex(11), 5);
}

TEST_F(RoleControllerTest, RankingIsStableLargestZFirstPlayerFirstOnTies) {
  ASSERT_NE(roster, nullptr);
  CreateField(8);
  for (const auto& rider : roster->m_allCharacters) PutAtZ(*rider, 10.0f);
  // With one rider ahead at 12 and the rest level at 10, the order must be npcs[3], the player,
  // then the other npcs as they stand in m_npcs, which leaves npcs[6] last.
  PutAtZ(*roster->m_npcs[3], 12.0f);
  // A delta of 0 is enough: the ranking is renewed on the update itself and not after some time.
  // Ranks count from 1.
  roster->OnUpdate(0.0f, 0.0f);
  const auto& ranked = roster->m_allCharactersByRanking;
  ASSERT_EQ(ranked.size(), 8u);
  EXPECT_EQ(ranked[0].Get(), roster->m_npcs[3].Get());
  EXPECT_EQ(ranked[1].Get(), roster->m_player.Get());
  EXPECT_EQ(ranked[2].Get(), roster->m_npcs[0].Get());
  EXPECT_EQ(ranked[7].Get(), roster->m_npcs[6].Get());
  EXPECT_EQ(roster->m_npcs[3]->GetRanking(), 1);
  EXPECT_EQ(roster->m_player->GetRanking(), 2);
  EXPECT_EQ(roster->m_npcs[6]->GetRanking(), 8);
}

TEST_F(RoleControllerTest, StartTiersAreDistinctAndTheTopOneIsNineTenths) {
  ASSERT_NE(roster, nullptr);
  CreateField(11);
  RoleController::DifficultData record;
  // Replaces the scene's records with a default one, so the speeds below do not depend on the
  // scene's tuning.
  roster->m_difficultDatas = {record};
  roster->OnStartGame();
  std::set<float> speeds;
  for (const auto& npc : roster->m_npcs) {
    EXPECT_TRUE(npc->m_fixedSpeedData.m_enable);
    speeds.insert(npc->m_fixedSpeedData.m_speed);
  }
  // A set drops equal values, so ten entries mean that no two riders got the same speed.
  ASSERT_EQ(speeds.size(), 10u);  // ten riders on the ten tiers
  EXPECT_FLOAT_EQ(*speeds.begin(), -2.0f);
  // The tiers start at -2 and span 4, but the top one sits at nine tenths of that: -2 + 3.6 = 1.6,
  // so 2 itself is not handed out.
  EXPECT_FLOAT_EQ(*speeds.rbegin(), -2.0f + 0.9f * 4.0f);
}

TEST_F(RoleControllerTest, MoreThanTenComputerRidersShareTiersInsteadOfCrashing) {
  ASSERT_NE(roster, nullptr);
  CreateField(16);  // 15 computer riders
  roster->OnStartGame();
  std::vector<float> speeds;
  for (const auto& npc : roster->m_npcs) speeds.push_back(npc->m_fixedSpeedData.m_speed);
  ASSERT_EQ(speeds.size(), 15u);
  std::set<float> distinct(speeds.begin(), speeds.end());
  EXPECT_EQ(distinct.size(), 10u);
  // Fifteen riders on ten tiers with at most two on each means five tiers are used twice and five
  // once. The riders beyond the tenth are spread out, not piled on one tier.
  for (float s : distinct) EXPECT_LE(std::count(speeds.begin(), speeds.end(), s), 2);
}

TEST_F(RoleControllerTest, AnInvalidStyleLogsTheErrorAndUsesTheFirstRecord) {
  ASSERT_NE(roster, nullptr);
  CreateField(8);
  roster->m_difficultStyle = static_cast<DifficultStyle>(3);
  // Has to exist before OnStartGame, where the error is logged.
  engine::LogRecorder log;
  roster->OnStartGame();
  EXPECT_TRUE(log.Contains("m_difficultDatas count <= 3"));
  // Compares addresses: the current record is a pointer into m_difficultDatas and not a copy, so
  // changing that list can leave it dangling.
  EXPECT_EQ(roster->CurrentDifficultData(), &roster->m_difficultDatas[0]);
}

TEST_F(RoleControllerTest, PacingRunsOncePerDurationAndTheTimerRestartsAtZero) {
  ASSERT_NE(roster, nullptr);
  CreateField(8);
  RoleController::DifficultData record;
  // The curve gives 0.5 whatever it is asked for, so the expected speed is half the top speed
  // however the riders stand to each other.
  record.m_curve = engine::AnimationCurve::Constant(-1.0f, 1.0f, 0.5f);
  record.m_duration = 0.1f;
  record.m_startDistance = 20.0f;
  roster->m_difficultDatas = {record};
  roster->m_difficultStyle = DifficultStyle::Simple;
  roster->OnStartGame();
  const float start = map->GetStartPosition();
  // 25 past the start is beyond the start distance of 20, so the next update switches the state to
  // Run.
  for (const auto& rider : roster->m_allCharacters) PutAtZ(*rider, start + 25.0f);
  BaseNpcCharacter& npc = *roster->m_npcs[0];
  roster->OnUpdate(0.04f, 0.04f);
  EXPECT_EQ(roster->GetAIState(), RoleController::AIState::Run);
  EXPECT_FLOAT_EQ(roster->CurrentAIRefreshTime(), 0.0f);  // the switch frame does nothing else
  // A marker that pacing would overwrite: while -99 is still there, no pacing has run. It is also
  // disabled, so m_enable turning true shows that pacing set it.
  npc.m_fixedSpeedData = FixedSpeedData{false, -99.0f};
  roster->OnUpdate(0.04f, 0.04f);
  // The time is now 0.08, still short of the duration of 0.1.
  roster->OnUpdate(0.04f, 0.04f);
  EXPECT_FLOAT_EQ(npc.m_fixedSpeedData.m_speed, -99.0f);
  roster->OnUpdate(0.04f, 0.04f);  // 0.12 >= 0.1: one update, excess dropped
  EXPECT_TRUE(npc.m_fixedSpeedData.m_enable);
  EXPECT_FLOAT_EQ(npc.m_fixedSpeedData.m_speed, 0.5f * npc.GetMaxSpeed());
  EXPECT_FLOAT_EQ(roster->CurrentAIRefreshTime(), 0.0f);
  npc.m_fixedSpeedData = FixedSpeedData{false, -99.0f};
  // Counted from 0 again: 0.05 is too little, and the 0.06 that follows makes 0.11 and triggers
  // the second pacing.
  roster->OnUpdate(0.05f, 0.05f);
  EXPECT_FLOAT_EQ(npc.m_fixedSpeedData.m_speed, -99.0f);
  roster->OnUpdate(0.06f, 0.06f);
  EXPECT_FLOAT_EQ(npc.m_fixedSpeedData.m_speed, 0.5f * npc.GetMaxSpeed());
}

TEST_F(RoleControllerTest, RemovingTheFieldClearsTheTouchCallbacks) {
  ASSERT_NE(roster, nullptr);
  CreateField(8);
  roster->OnStartGame();
  InputController* input = controller->GetInputController();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->m_onTouchDown.ListenerCount(), 1u);
  EXPECT_EQ(input->m_onTouchMove.ListenerCount(), 1u);
  // Building a new field removes the old one. A listener left behind would go on passing touches
  // to a player that is no longer there.
  roster->CreateCharacters();
  EXPECT_EQ(input->m_onTouchDown.ListenerCount(), 0u);
  EXPECT_EQ(input->m_onTouch.ListenerCount(), 0u);
  EXPECT_EQ(input->m_onTouchMove.ListenerCount(), 0u);
  EXPECT_EQ(input->m_onTouchUp.ListenerCount(), 0u);
}

// The camera of the shipped scene, driven by whole frames: it follows in the fixed steps.
TEST_F(RoleControllerTest, CameraFollowPointEasingAndFreeze) {
  ASSERT_NE(camera, nullptr);
  // The three points lie on one line, x * 0.8 + 0.775: the left edge -3.875 gives -2.325, while
  // the right edge 3.875 maps onto itself. The camera therefore swings less to the left than the
  // rider does.
  EXPECT_FLOAT_EQ(camera->FollowPoint(glm::vec3(-3.875f, 0, 0)).x, -2.325f);
  EXPECT_FLOAT_EQ(camera->FollowPoint(glm::vec3(3.875f, 0, 0)).x, 3.875f);
  EXPECT_FLOAT_EQ(camera->FollowPoint(glm::vec3(1.0f, 2.0f, 3.0f)).x, 0.775f + 0.8f);
  CreateField(8);
  // The follow moves the camera's parent, which leaves the camera's own local pose free for its
  // animated moves.
  engine::Transform* rig = camera->m_camera->GetTransform().GetParent();
  ASSERT_NE(rig, nullptr);
  camera->OnInit();
  // Read after OnInit, which may place the rig, so that the comparison below only sees what
  // happens from the start on.
  const glm::vec3 before = rig->Position();
  camera->OnStartGame();
  // The player stands still: the easing waits.
  for (int i = 0; i < 5; ++i) RunFrame(0.1f);
  EXPECT_TRUE(camera->IsCaculatingAnimation());
  EXPECT_FLOAT_EQ(rig->Position().z, before.z);
  // From here the rig must ignore the rider, which is why it is then moved 30 ahead and the rig
  // compared exactly.
  camera->OnFail(FailType::Default);
  const glm::vec3 frozen = rig->Position();
  PutAtZ(*roster->m_player, frozen.z + 30.0f);
  RunFrame(0.1f);
  EXPECT_EQ(rig->Position(), frozen);
  // After the reset the rig sits on the rider again, with no stale ease-out holding it.
  camera->OnReset();
  PutAtZ(*roster->m_player, frozen.z + 40.0f);
  RunFrame(0.1f);
  EXPECT_FALSE(camera->IsCaculatingAnimation());
  EXPECT_FLOAT_EQ(rig->Position().z, frozen.z + 40.0f);
}

// The camera follows in the riders' fixed steps, so the frame rate changes nothing: the start's
// easing takes its time of game time and the rig is where it would be at any other rate.
TEST_F(RoleControllerTest, CameraEasesAndFollowsAlikeAt30And144FramesPerSecond) {
  // The times start at -1, meaning it has not happened yet, so a ride in which the rider never
  // moves is caught by the check on movedAt.
  struct Run {
    std::vector<glm::vec3> offsets;  // rig minus rider, every sixth of a second
    float movedAt = -1.0f;           // game time from the start to the rider's first move
    float easedAt = -1.0f;           // and to the end of the easing
    glm::vec3 riding{0.0f};          // rig minus follow point once the easing is over
  };
  auto ride = [this](int fps) {
    Run run;
    // Each ride gets a fresh engine, which ends the old scene, so all controller pointers are
    // fetched again. The results are plain values and outlive the restart.
    RestartEngine();
    EXPECT_NE(engine::SceneLoader::Current().LoadScene("Game"), nullptr);
    RunFrame(0.02f);
    controller = GameController::TheController();
    if (!controller) return run;
    map = controller->GetMapController();
    roster = controller->GetRoleController();
    camera = controller->GetCameraController();
    CreateField(8);
    // A curve of constant 0 takes out the pull-back with speed, leaving only the easing and the
    // follow.
    camera->CameraOffsetCurve = engine::AnimationCurve::Constant(0.0f, 1.0f, 0.0f);
    engine::Transform* rig = camera->m_camera->GetTransform().GetParent();
    camera->OnInit();
    roster->OnStartGame();
    camera->OnStartGame();
    const auto* player = dynamic_cast<const PlayerDefault*>(roster->m_player.Get());
    if (!player) return run;
    // Both rates divide by 6 without a remainder, 5 frames at 30 and 24 at 144, so sample i falls
    // on the same game time in both rides. Two seconds give twelve samples each.
    const int framesPerSample = fps / 6;
    bool eased = false;
    for (int frame = 1; frame <= 2 * fps; ++frame) {
      RunFrame(1.0f / static_cast<float>(fps));
      const glm::vec3 rider = player->GetTransform().Position();
      const float now = static_cast<float>(frame) / static_cast<float>(fps);
      if (run.movedAt < 0.0f && player->GetCurrentSpeed() > 0.0f) run.movedAt = now;
      // Remembers that the easing was seen running. Without it, a frame before the easing began
      // would be taken for its end.
      eased = eased || camera->IsCaculatingAnimation();
      if (eased && !camera->IsCaculatingAnimation() && run.easedAt < 0.0f) run.easedAt = now;
      if (frame % framesPerSample == 0) run.offsets.push_back(rig->Position() - rider);
    }
    run.riding = rig->Position() - camera->FollowPoint(player->GetTransform().Position());
    return run;
  };
  const Run slow = ride(30), fast = ride(144);
  ASSERT_EQ(slow.offsets.size(), fast.offsets.size());
  for (std::size_t i = 0; i < slow.offsets.size(); ++i)
    EXPECT_LT(glm::distance(slow.offsets[i], fast.offsets[i]), 1e-4f) << "at " << (i + 1) / 6.0f << " s";
  ASSERT_NE(camera, nullptr);
  for (const Run* run : {&slow, &fast}) {
    // The easing waits for the rider to move, then takes its time, seen to a frame and a step.
    ASSERT_GE(run->movedAt, 0.0f);
    EXPECT_NEAR(run->easedAt - run->movedAt, camera->m_ProgressiveTime, 0.02f + 1.0f / 30.0f);
    // On the follow point of where this step put the rider, not one step behind it.
    EXPECT_LT(glm::length(run->riding), 1e-4f);
  }
}

// Riding, the rig pulls back along the view by the curve at the rider's speed ratio, and the wind
// blows exactly while the rider is faster than its top speed.
TEST_F(RoleControllerTest, CameraPullsBackWithSpeedAndBlowsWindOnlyAboveTopSpeed) {
  ASSERT_NE(camera, nullptr);
  CreateField(8);
  // With a curve of 0 the rig rides with no pull-back, which gives the offset that the later ones
  // are measured against.
  camera->CameraOffsetCurve = engine::AnimationCurve::Constant(0.0f, 2.0f, 0.0f);
  engine::Transform* rig = camera->m_camera->GetTransform().GetParent();
  engine::ParticleEffect* wind = camera->m_windParticle.Get();
  ASSERT_TRUE(rig && wind);
  camera->OnInit();
  roster->OnStartGame();
  camera->OnStartGame();
  auto* player = dynamic_cast<PlayerDefault*>(roster->m_player.Get());
  ASSERT_NE(player, nullptr);
  RunFrames(90);  // 1.5 s: at top speed, the easing over
  ASSERT_FALSE(camera->IsCaculatingAnimation());
  // Exactly the top speed means a speed ratio of 1, and it is also the border case for the wind,
  // which must still be off.
  ASSERT_FLOAT_EQ(player->GetCurrentSpeed(), player->GetMaxSpeed());
  EXPECT_FALSE(wind->IsEmitting()) << "at top speed, not above it";
  const glm::vec3 unpulled = rig->Position() - player->GetTransform().Position();

  camera->CameraOffsetCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);  // 2 per speed ratio
  // Three frames are 0.05 s, time enough for a fixed step to take up the new curve.
  RunFrames(3);
  const glm::vec3 view = glm::normalize(camera->m_camera->GetTransform().Forward());
  // Points forward although the rig went back, because the present offset is taken from the
  // earlier one. A length of 2 and a dot product of 2 with the unit view vector together show that
  // there is no sideways part.
  const glm::vec3 pulled = unpulled - (rig->Position() - player->GetTransform().Position());
  EXPECT_NEAR(glm::length(pulled), 2.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(pulled, view), 2.0f, 1e-3f) << "straight back along the view";

  SpeedData boost;
  boost.m_time = 0.5f;
  boost.m_speed = 3.0f;
  boost.m_curve = engine::AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
  boost.m_Direction = glm::vec3(0, 0, 1);
  player->RangeSpeed(boost);
  // 0.1 s on, well inside the boost's 0.5 s.
  RunFrames(6);
  EXPECT_TRUE(wind->IsEmitting());
  const float boosted = glm::length(unpulled - (rig->Position() - player->GetTransform().Position()));
  // At one and a half times the top speed the curve gives 2 * 1.5 = 3, with a leeway of 0.12.
  EXPECT_NEAR(boosted, 2.0f * 1.5f, 6.0f * 0.02f) << "more speed, further back";
  // Another 0.6 s, so 0.7 s have passed since the boost of 0.5 s began.
  RunFrames(36);  // the boost is over
  EXPECT_FALSE(wind->IsEmitting());
}

// The camera compares with the wind state it last set itself, not with what the effect is doing.
// Stopping the effect directly, behind the camera's back, makes that visible: a repeated
// SetWind(true) leaves it stopped.
TEST_F(RoleControllerTest, CameraWindSwitchesOnlyOnChange) {
  ASSERT_NE(camera, nullptr);
  engine::ParticleEffect* wind = camera->m_windParticle.Get();
  ASSERT_NE(wind, nullptr);
  camera->SetWind(false);
  EXPECT_FALSE(wind->IsEmitting());
  camera->SetWind(true);
  EXPECT_TRUE(wind->IsEmitting());
  wind->Stop();  // a second SetWind(true) must not switch it again
  camera->SetWind(true);
  EXPECT_FALSE(wind->IsEmitting());
}

}  // namespace
