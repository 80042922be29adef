#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/assets/SceneLoader.h"
#include "engine/render/TextLabel3D.h"
#include "race/GameController.h"
#include "tests/framework/FrameworkTest.h"
#include "tests/race/RaceTestControllers.h"
#include "tests/support/RiderStandIn.h"

namespace {

using ::testing::ElementsAre;

// Riders on real bikes in a race whose track the test lays out by its start and end z.
class BaseCharacterTest : public FrameworkTest {
 protected:
  // The recording types are registered before the load because the scene names RecordingMap as a
  // component. A frame runs before the controller is looked up, and map stays null if there is
  // none. EXPECT is used because ASSERT returns from the function, which a constructor does not
  // allow.
  BaseCharacterTest() {
    RegisterRecordingControllers();
    WriteFile("Scenes/Track.json", R"({"objects": [{"name": "GameController",
      "components": [{"type": "GameController", "m_mapController": "GameController/map"}],
      "children": [{"name": "map", "components": [{"type": "RecordingMap"}]}]}]})");
    EXPECT_NE(engine::SceneLoader::Current().LoadScene("Track"), nullptr);
    RunFrame();
    if (GameController* controller = GameController::TheController()) map = controller->GetMapController();
    player = MakeRiderStandIn<PlayerStandIn>("Player", glm::vec3(0, 0.05f, 0));
    npc = MakeRiderStandIn<NpcStandIn>("Npc", glm::vec3(2, 0.05f, 0));
  }

  MapController* map = nullptr;
  PlayerStandIn* player = nullptr;
  NpcStandIn* npc = nullptr;
};

TEST_F(BaseCharacterTest, DistancesAndProgressAlongTheTrack) {
  ASSERT_NE(map, nullptr);
  ASSERT_NE(player, nullptr);
  player->riding = false;
  struct Case {
    const char* name;
    float startZ, endZ, riderZ;
    // Start distance is riderZ - startZ and may be negative; finished distance is endZ - riderZ,
    // but not below 0. Progress stays within 0 to 1: half way, 25 of 50 units give 0.5, and at z
    // 70 the 60 units covered still give 1.
    float startDistance, finishedDistance, progress;
  };
  const Case cases[] = {
      {"before the start line", 10, 60, 5, -5, 55, 0},
      {"half way", 10, 60, 35, 25, 25, 0.5f},
      {"past the end", 10, 60, 70, 60, 0, 1},
      // A track without length: done once past its start, never a division by zero.
      {"no length, before the start", 10, 10, 9, -1, 1, 0},
      {"no length, at the start", 10, 10, 10, 0, 0, 1},
      {"no length, past the start", 10, 10, 12, 2, 0, 1},
      {"negative length, at the start", 0, -1, 0, 0, 0, 1},
      {"negative length, before the start", 0, -1, -0.5f, -0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    map->m_PathItemStartZPosition = c.startZ;
    map->m_PathItemEndZPosition = c.endZ;
    player->GetTransform().SetPosition(glm::vec3(1, 0, c.riderZ));
    EXPECT_FLOAT_EQ(player->GetStartDistance(), c.startDistance);
    EXPECT_FLOAT_EQ(player->GetFinishedDistance(), c.finishedDistance);
    EXPECT_FLOAT_EQ(player->GetRacingProgress(), c.progress);
  }
}

TEST_F(BaseCharacterTest, ANewPlaceReachesTheBikesLabelOnlyWhenItChanges) {
  ASSERT_TRUE(player && npc);
  for (BaseCharacter* rider : std::initializer_list<BaseCharacter*>{player, npc}) {
    SCOPED_TRACE(rider->GetGameObject().GetName());
    engine::TextLabel3D* label = static_cast<BikeMount*>(rider->m_mount.Get())->GetRankingLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(rider->GetRanking(), 0);
    rider->SetRanking(3);
    EXPECT_EQ(rider->GetRanking(), 3);
    EXPECT_EQ(label->GetText(), "3rd");
    // A marker that no place produces: if the second SetRanking(3) wrote the label again, the
    // marker would be gone.
    label->SetText("untouched");
    rider->SetRanking(3);
    EXPECT_EQ(label->GetText(), "untouched");
    rider->SetRanking(4);
    EXPECT_EQ(label->GetText(), "4th");
  }
}

TEST_F(BaseCharacterTest, AnAttackAnimationIsNeverCutShort) {
  ASSERT_NE(player, nullptr);
  engine::Animator* animator = static_cast<BikeMount*>(player->m_mount.Get())->GetAnimator();
  ASSERT_NE(animator, nullptr);
  RunFrame();
  for (const char* attack : {"LeftAttack", "RightAttack"}) {
    SCOPED_TRACE(attack);
    player->m_mount->Play(attack);
    // Clears LeftHit so that the check below shows what TryPlayAnimation did, not a trigger left
    // from earlier.
    player->m_mount->ResetTrigger("LeftHit");
    EXPECT_FALSE(player->TryPlayAnimation("LeftHit"));
    EXPECT_FALSE(animator->IsTriggerSet("LeftHit"));
  }
  player->m_mount->Play("Run");
  EXPECT_TRUE(player->TryPlayAnimation("LeftHit"));
  EXPECT_TRUE(animator->IsTriggerSet("LeftHit"));

  // A hit: the speed cut, then the hit animation.
  player->m_mount->Play("Run");
  // Drops earlier entries so that the match covers SetAttacked alone.
  player->journal.clear();
  player->SetAttacked("RightHit", SpeedData{});
  EXPECT_THAT(player->journal, ElementsAre("HackChangeSpeed"));
  EXPECT_TRUE(animator->IsTriggerSet("RightHit"));
  EXPECT_FALSE(animator->IsTriggerSet("LeftHit")) << "one trigger pending at a time";
}

TEST_F(BaseCharacterTest, TheStateMachinesEnterTheirStatesAndStepTheCurrentOne) {
  ASSERT_TRUE(player && npc);
  player->OnInit();
  player->OnStartGame();
  player->OnUpdate(0.1f, 0.2f);
  player->ToState(PlayerState::Rollover);
  // The numbers are state values: OnInit enters 0, OnStartGame enters 1, OnUpdate steps the
  // current state 1, and ToState enters 2. ElementsAre matches the whole journal, so an extra or
  // repeated entry fails too.
  EXPECT_THAT(player->journal, ElementsAre("StateEnter 0", "StateEnter 1", "StateUpdate 1", "StateEnter 2"));
  EXPECT_EQ(player->m_state, PlayerState::Rollover);
  npc->OnInit();
  npc->OnStartGame();
  npc->OnUpdate(0.1f, 0.2f);
  npc->ToState(NpcState::Win);
  EXPECT_THAT(npc->journal, ElementsAre("StateEnter 0", "StateEnter 1", "StateUpdate 1", "StateEnter 3"));
  EXPECT_EQ(npc->m_state, NpcState::Win);
}

}  // namespace
