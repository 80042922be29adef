/*
 * Plays small animator controllers frame by frame and checks which state is current, how far it
 * has played and where its curves put the object. The two animator fixtures write a controller as
 * JSON, load it through Resources and hand it to an Animator on a new object. Tests then set
 * triggers or bools and run frames of kFrame seconds, since transitions are taken during a frame,
 * while Play() acts at once. The last group loads faulty controllers and expects each to fail with
 * one log line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/log/LogRecorder.h"
#include "engine/scene/GameObject.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using ::testing::HasSubstr;

// Twenty frames make a second. The tests' frame counts, and the seconds worked out from them,
// depend on this value.
constexpr float kFrame = 0.05f;

// A bike's machine in small: set off, ride, coast, and an attack reachable from anywhere.
constexpr const char* kBike = R"({
  "m_defaultState": "Idle",
  "m_states": [
    {"m_name": "Idle", "m_length": 1.0},
    {"m_name": "Up", "m_length": 0.5, "m_loop": false},
    {"m_name": "Run", "m_length": 1.0},
    {"m_name": "Rest", "m_length": 1.0},
    {"m_name": "LeftAttack", "m_length": 0.4, "m_loop": false}
  ],
  "m_parameters": [
    {"m_name": "Up", "m_type": "Trigger"},
    {"m_name": "Run", "m_type": "Trigger"},
    {"m_name": "Rest", "m_type": "Trigger"},
    {"m_name": "LeftAttack", "m_type": "Trigger"},
    {"m_name": "Pedalling", "m_type": "Bool", "m_default": true}
  ],
  "m_transitions": [
    {"m_from": "Idle", "m_to": "Up", "m_conditions": [{"m_parameter": "Up"}]},
    {"m_from": "Up", "m_to": "Run", "m_hasExitTime": true, "m_exitTime": 1.0},
    {"m_from": "Run", "m_to": "Rest", "m_conditions": [{"m_parameter": "Rest"}]},
    {"m_from": "Run", "m_to": "Rest", "m_conditions": [{"m_parameter": "Pedalling", "m_value": false}],
     "m_hasExitTime": true, "m_exitTime": 0.5},
    {"m_from": "Rest", "m_to": "Run", "m_conditions": [{"m_parameter": "Run"}]},
    {"m_from": "AnyState", "m_to": "LeftAttack", "m_conditions": [{"m_parameter": "LeftAttack"}], "m_duration": 0.1},
    {"m_from": "LeftAttack", "m_to": "Run", "m_hasExitTime": true, "m_exitTime": 1.0}
  ]
})";

class AnimatorTest : public EngineTest {
 protected:
  AnimatorTest() {
    WriteFile("Animators/Bike.json", kBike);
    engine::GameObject* object = engine::GameObject::Create("Bike");
    animator = object->AddComponent<Animator>();
    // Puts the machine in Idle, its default state, so tests that need another state begin with
    // Play() or a trigger.
    animator->SetController(engine::Resources::Load<AnimatorController>("Animators/Bike"));
  }

  void Frames(int count) { RunFrames(count, kFrame); }

  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ATriggerTakesItsTransitionAndIsConsumedByIt) {
  ASSERT_TRUE(animator->GetController());
  EXPECT_TRUE(animator->IsPlaying("Idle"));
  Frames(3);
  EXPECT_TRUE(animator->IsPlaying("Idle"));

  animator->SetTrigger("Up");
  EXPECT_TRUE(animator->IsPlaying("Idle")) << "the machine moves after LateUpdate, not at once";
  // This frame only takes the transition, so Up begins at 0 and the frames after it count toward
  // its 0.5 s.
  Frames(1);
  EXPECT_EQ(animator->GetCurrentStateName(), "Up");
  EXPECT_FALSE(animator->IsTriggerSet("Up"));
  // "Up" plays once (0.5 s) and leaves at its end.
  Frames(8);
  // Eight frames are 0.4 s, still inside the state; three more make 0.55 s, past its exit point at
  // 1.0 x 0.5 s.
  EXPECT_TRUE(animator->IsPlaying("Up"));
  Frames(3);
  EXPECT_TRUE(animator->IsPlaying("Run"));
}

TEST_F(AnimatorTest, ATriggerStaysSetUntilATransitionUsesItOrItIsReset) {
  animator->SetTrigger("Run");  // nothing leaves Idle on "Run"
  Frames(10);
  EXPECT_TRUE(animator->IsTriggerSet("Run"));
  // Play() leaves the trigger set, so the Rest to Run transition finds it on the next frame.
  animator->Play("Rest");
  Frames(1);
  EXPECT_TRUE(animator->IsPlaying("Run")) << "the old trigger fires as soon as a transition wants it";
  EXPECT_FALSE(animator->IsTriggerSet("Run"));

  animator->SetTrigger("Up");
  // Without the reset, the Idle to Up transition would fire on the first frame below.
  animator->ResetTrigger("Up");
  animator->Play("Idle");
  Frames(2);
  EXPECT_TRUE(animator->IsPlaying("Idle"));
}

TEST_F(AnimatorTest, ABoolConditionWithAnExitTimeFiresWhenTheLoopPassesIt) {
  // Run lasts 1 s with an exit time of 0.5, so its exit points lie at 0.5, 1.5 and 2.5 s. The bool
  // matters as a point is passed: turning it false at 0.6 s is too late for the first, and the
  // move waits for 1.5 s.
  animator->Play("Run");
  EXPECT_TRUE(animator->GetBool("Pedalling")) << "parameters start at their defaults";
  Frames(12);  // 0.6 s: past the exit time while still pedalling
  EXPECT_TRUE(animator->IsPlaying("Run"));
  animator->SetBool("Pedalling", false);
  EXPECT_FALSE(animator->GetBool("Pedalling"));
  Frames(7);  // 0.95 s: the exit point of this loop is behind
  EXPECT_TRUE(animator->IsPlaying("Run"));
  Frames(3);  // 1.1 s: not yet at 1.5
  EXPECT_TRUE(animator->IsPlaying("Run"));
  Frames(10);  // 1.6 s
  EXPECT_TRUE(animator->IsPlaying("Rest"));
}

TEST_F(AnimatorTest, PlayJumpsAtOnceAndAnUnknownStateChangesNothing) {
  animator->Play("Rest");
  EXPECT_TRUE(animator->IsPlaying("Rest"));
  EXPECT_FALSE(animator->IsPlaying("Idle"));
  EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);
  Frames(4);
  // Four frames are 0.2 s of a 1 s state, giving 0.2; the value is a share of the length, not
  // seconds.
  EXPECT_NEAR(animator->GetNormalizedTime(), 0.2f, 1e-5f);
  animator->Play("Rest");
  EXPECT_EQ(animator->GetNormalizedTime(), 0.0f) << "playing the state again restarts it";

  // Made only now so that the count below covers just the unknown state.
  engine::LogRecorder log;
  animator->Play("Wheelie");
  EXPECT_TRUE(animator->IsPlaying("Rest"));
  ASSERT_EQ(log.Texts().size(), 1u);
  EXPECT_THAT(log.Texts()[0], HasSubstr("\"Wheelie\" does not exist"));
  animator->SetTrigger("Jump");
  EXPECT_THAT(log.Texts().back(), HasSubstr("trigger \"Jump\" does not exist"));
}

TEST_F(AnimatorTest, ATransitionWithADurationKeepsItsSourcePlayingMeanwhile) {
  animator->Play("Run");
  animator->SetTrigger("LeftAttack");
  // The 0.1 s fade starts in this frame with Run still current; two more frames complete it and
  // make LeftAttack current.
  Frames(1);
  EXPECT_TRUE(animator->IsPlaying("Run"));
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_EQ(animator->GetNextStateName(), "LeftAttack");
  Frames(2);  // 0.1 s after it began
  EXPECT_TRUE(animator->IsPlaying("LeftAttack"));
  EXPECT_FALSE(animator->IsInTransition());
  // With the two fade frames this makes ten, 0.5 s since the attack began, so its 0.4 s are over.
  Frames(8);  // the attack's 0.4 s, counted from the start of the cross-fade
  EXPECT_TRUE(animator->IsPlaying("Run"));
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndADisabledAnimatorStandsStill) {
  // A frame now plays 0.1 s. After the one that takes the transition, four give 0.4 s and two more
  // 0.6 s, beyond the 0.5 s of Up.
  animator->SetSpeed(2.0f);
  animator->SetTrigger("Up");
  Frames(1);
  Frames(4);  // 0.2 s at double speed: 0.4 of 0.5 s
  EXPECT_TRUE(animator->IsPlaying("Up"));
  Frames(2);
  EXPECT_TRUE(animator->IsPlaying("Run"));

  animator->SetSpeed(1.0f);
  // Disabling stops the transitions but not the setting of triggers: the one set here waits and
  // fires on the first enabled frame.
  animator->SetEnabled(false);
  animator->SetTrigger("Rest");
  Frames(5);
  EXPECT_TRUE(animator->IsPlaying("Run"));
  animator->SetEnabled(true);
  Frames(1);
  EXPECT_TRUE(animator->IsPlaying("Rest"));
}

TEST_F(AnimatorTest, AnAnimatorInATemplateLoadsItsControllerAndClonesStartFresh) {
  // The controller is named by its resource path, without the extension; the fixture has already
  // written that file.
  WriteFile("Prefab/Bike.json", R"({"name": "Bike", "components": [
    {"type": "Animator", "m_controller": "Animators/Bike", "m_speed": 1.5}]})");
  auto bike = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Bike");
  ASSERT_TRUE(bike);
  engine::GameObject* first = engine::GameObject::Instantiate(bike->Root());
  Animator* one = first->GetComponent<Animator>();
  ASSERT_TRUE(one);
  EXPECT_EQ(one->GetSpeed(), 1.5f);
  // The first bike is moved to Run so that a clone which copied playback would show it; the clone
  // must start in the default state and leave the first undisturbed.
  one->Play("Run");
  engine::GameObject* second = engine::GameObject::Instantiate(*first);
  EXPECT_TRUE(second->GetComponent<Animator>()->IsPlaying("Idle"));
  EXPECT_TRUE(one->IsPlaying("Run"));
}

// A camera's moves in small: "Rise" lifts the object 2 units in a second and holds, "Swing" loops
// a turn and leaves the height alone, "Still" has no curves.
constexpr const char* kMoves = R"({
  "m_defaultState": "Still",
  "m_states": [
    {"m_name": "Still", "m_length": 1.0},
    {"m_name": "Rise", "m_length": 1.0, "m_loop": false, "m_curves": [
      {"m_property": "localPosition.y", "m_curve": {"m_keys": [
        {"time": 0, "value": 1, "inTangent": 2, "outTangent": 2}, {"time": 1, "value": 3, "inTangent": 2, "outTangent": 2}]}}]},
    {"m_name": "Swing", "m_length": 1.0, "m_curves": [
      {"m_property": "localEulerAngles.y", "m_curve": {"m_keys": [
        {"time": 0, "value": 0, "inTangent": 40, "outTangent": 40}, {"time": 1, "value": 40, "inTangent": 40, "outTangent": 40}]}}]}
  ],
  "m_parameters": [{"m_name": "Rise", "m_type": "Trigger"}, {"m_name": "Swing", "m_type": "Trigger"}],
  "m_transitions": [
    {"m_from": "AnyState", "m_to": "Rise", "m_conditions": [{"m_parameter": "Rise"}]},
    {"m_from": "AnyState", "m_to": "Swing", "m_conditions": [{"m_parameter": "Swing"}], "m_duration": 0.5}
  ]
})";

class AnimatorMoveTest : public EngineTest {
 protected:
  AnimatorMoveTest() {
    WriteFile("Animators/Moves.json", kMoves);
    object = engine::GameObject::Create("Camera");
    // Placed before the animator plays, because this becomes the rest pose that curves are laid
    // over. The height 1 matches the first key of Rise, so Rise starts without a jump.
    object->GetTransform().SetLocalPosition({0.5f, 1.0f, -4.0f});
    object->GetTransform().SetLocalEulerAngles({12.0f, 0.0f, 0.0f});
    animator = object->AddComponent<Animator>();
    animator->SetController(engine::Resources::Load<AnimatorController>("Animators/Moves"));
  }
  glm::vec3 Position() const { return object->GetTransform().LocalPosition(); }
  glm::vec3 Euler() const { return object->GetTransform().LocalEulerAngles(); }

  engine::GameObject* object = nullptr;
  Animator* animator = nullptr;
};

// A state's curves move the object over its seconds; what a state has no curve for stays at the
// pose from before the animator played, and a state that does not loop holds its last key.
TEST_F(AnimatorMoveTest, AStatesCurvesPoseTheObjectOverItsRestPose) {
  ASSERT_TRUE(animator->GetController());
  RunFrames(4, kFrame);
  EXPECT_EQ(Position(), glm::vec3(0.5f, 1.0f, -4.0f)) << "a state without curves leaves the rest pose";
  animator->SetTrigger("Rise");
  RunFrames(1, kFrame);  // the transition fires; the new state starts at 0
  RunFrames(10, kFrame);  // half a second in: the straight curve is half way
  // The key slopes of 2 match the rise from 1 to 3 over 1 s, so the curve is straight: 1 + 2 x 0.5
  // = 2.
  EXPECT_NEAR(Position().y, 2.0f, 1e-4f);
  EXPECT_NEAR(Position().x, 0.5f, 1e-6f);
  EXPECT_NEAR(Position().z, -4.0f, 1e-6f);
  EXPECT_NEAR(Euler().x, 12.0f, 1e-3f) << "the rotation it has no curve for stays";
  // Forty frames, 2 s, have then passed in a 1 s state; wrapping would have put the height back at
  // 1.
  RunFrames(30, kFrame);
  EXPECT_NEAR(Position().y, 3.0f, 1e-4f) << "held at the end, not wrapped";
}

// A cross-fade mixes the two states' poses by the fraction of the fade that has passed: the
// height falls back toward the rest pose while the turn begins.
TEST_F(AnimatorMoveTest, ACrossFadeBlendsTheTwoStatesPoses) {
  animator->SetTrigger("Rise");
  // One frame for the transition and 29 of play, 1.45 s, so Rise is past its end and holds 3 when
  // the fade starts.
  RunFrames(30, kFrame);
  ASSERT_NEAR(Position().y, 3.0f, 1e-4f);
  animator->SetTrigger("Swing");
  RunFrames(1, kFrame);  // the fade begins
  RunFrames(5, kFrame);  // 0.25 s of 0.5 s
  // Swing has no height curve, so it offers the rest height: 3 x 0.5 + 1 x 0.5 = 2. The turn is 40
  // x 0.25 = 10 degrees in Swing and 0 in Rise, giving 5.
  EXPECT_NEAR(Position().y, 2.0f, 1e-3f) << "half way from the held 3 back to the rest height 1";
  EXPECT_NEAR(Euler().y, 0.5f * 10.0f, 0.05f) << "half of the swing's 10 degrees at 0.25 s";
  RunFrames(5, kFrame);
  EXPECT_TRUE(animator->IsPlaying("Swing"));
  // Ten frames complete the 0.5 s fade; Rise no longer has a share, which leaves the rest height.
  EXPECT_NEAR(Position().y, 1.0f, 1e-4f);
  RunFrames(20, kFrame);  // 1.5 s into the looping swing: wrapped to 0.5 s
  // 40 degrees a second for 0.5 s. Swing's clock started with the fade, so the 0.5 s of fading
  // counts in the 1.5 s.
  EXPECT_NEAR(Euler().y, 20.0f, 0.05f);
}

// One faulty controller. The name becomes the end of the test's name, so it must be unique and
// made of letters and digits; problem is a part of the expected log line.
struct BrokenCase {
  const char* name;
  const char* json;
  const char* problem;
};

class BrokenControllerTest : public EngineTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenControllerTest, FailsTheLoadWithOneLineNamingTheEntry) {
  const BrokenCase broken = GetParam();
  WriteFile("Animators/Broken.json", broken.json);
  engine::LogRecorder log;
  EXPECT_FALSE(engine::Resources::Load<AnimatorController>("Animators/Broken"));
  // Exactly one line is allowed, and the assertion stops the test before an empty list is indexed.
  ASSERT_EQ(log.Texts().size(), 1u);
  EXPECT_THAT(log.Texts()[0], HasSubstr(FilePath("Animators/Broken.json")));
  EXPECT_THAT(log.Texts()[0], HasSubstr(broken.problem));
}

// The last case's JSON escapes decode to a real line break and an escape character; the message
// must show them as escape sequences again, which is what the doubled backslashes expect.
INSTANTIATE_TEST_SUITE_P(
    Controllers, BrokenControllerTest,
    ::testing::Values(
        BrokenCase{"NoStates", R"({"m_states": []})", "at least one state"},
        BrokenCase{"UnknownTarget",
                   R"({"m_states": [{"m_name": "A"}], "m_transitions": [{"m_from": "A", "m_to": "B", "m_hasExitTime": true}]})",
                   "transition 0 (A -> B): unknown state \"B\""},
        BrokenCase{"UnknownParameter",
                   R"({"m_states": [{"m_name": "A"}], "m_transitions": [{"m_from": "AnyState", "m_to": "A",
                       "m_conditions": [{"m_parameter": "Go"}]}]})",
                   "unknown parameter \"Go\""},
        BrokenCase{"NeitherConditionNorExitTime",
                   R"({"m_states": [{"m_name": "A"}, {"m_name": "B"}], "m_transitions": [{"m_from": "A", "m_to": "B"}]})",
                   "needs a condition or an exit time"},
        BrokenCase{"DuplicateState", R"({"m_states": [{"m_name": "A"}, {"m_name": "A"}]})", "duplicate state name"},
        BrokenCase{"BadParameterType", R"({"m_states": [{"m_name": "A"}], "m_parameters": [{"m_name": "P", "m_type": "Float"}]})",
                   "m_type must be"},
        BrokenCase{"UnknownCurveProperty",
                   R"({"m_states": [{"m_name": "A", "m_curves": [{"m_property": "localScale.x", "m_curve": {"m_keys": [{"time": 0, "value": 1}]}}]}]})",
                   "state 0 (\"A\") curve \"localScale.x\": m_property must be"},
        BrokenCase{"TwoCurvesForOneProperty",
                   R"({"m_states": [{"m_name": "A", "m_curves": [
                       {"m_property": "localPosition.x", "m_curve": {"m_keys": [{"time": 0, "value": 1}]}},
                       {"m_property": "localPosition.x", "m_curve": {"m_keys": [{"time": 0, "value": 2}]}}]}]})",
                   "two curves for this property"},
        BrokenCase{"CurveWithoutKeys",
                   R"({"m_states": [{"m_name": "A", "m_curves": [{"m_property": "localPosition.y", "m_curve": {"m_keys": []}}]}]})",
                   "a curve needs at least one key"},
        BrokenCase{"ZeroLength", R"({"m_states": [{"m_name": "A", "m_length": 0}]})", "m_length must be above 0"},
        BrokenCase{"MistypedField", R"({"m_states": [{"m_nmae": "A"}]})", "m_states[0].m_nmae"},
        // A name from a damaged file cannot break the error line in two.
        BrokenCase{"ControlCharactersInNames",
                   R"({"m_states": [{"m_name": "A\nB"}], "m_transitions": [{"m_from": "A\nB", "m_to": "C\u001b", "m_hasExitTime": true}]})",
                   "transition 0 (A\\nB -> C\\u001b): unknown state \"C\\u001b\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
