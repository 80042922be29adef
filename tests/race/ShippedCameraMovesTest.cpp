#include <gtest/gtest.h>

#include <array>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "tests/framework/FrameworkTest.h"

namespace {

using Pose = std::array<float, engine::AnimatorController::kChannelCount>;

// The shipped camera moves against the shipped race scene's camera, whose pose in the scene is
// the chase pose every move leaves from or settles into: a move that misses it makes the
// camera jump when the state changes.
class ShippedCameraMovesTest : public FrameworkTest {
 protected:
  void SetUp() override {
    ASSERT_NE(engine::SceneLoader::Current().LoadScene("Game"), nullptr);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // Read before any frame has let the animator pose it.
    const engine::Transform& transform = camera->GetTransform();
    const glm::vec3 p = transform.LocalPosition();
    const glm::vec3 e = transform.LocalEulerAngles();
    chase = {p.x, p.y, p.z, e.x, e.y, e.z};
    moves = engine::Resources::Load<engine::AnimatorController>("Animators/Camera");
    ASSERT_TRUE(moves);
  }
  const engine::AnimatorController::State& State(const std::string& name) const {
    const int index = moves->FindState(name);
    EXPECT_GE(index, 0) << name;
    return moves->m_states.at(static_cast<std::size_t>(index));
  }
  // The pose a state gives at `time` seconds; at its end for a negative time.
  Pose At(const std::string& name, float time) const {
    const auto& state = State(name);
    Pose pose = chase;
    for (const auto& curve : state.m_curves)
      pose[static_cast<std::size_t>(curve.channel)] = curve.m_curve.Evaluate(time < 0.0f ? state.m_length : time);
    return pose;
  }
  static void ExpectSame(const Pose& a, const Pose& b, const char* where) {
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 0.01f) << where << ", channel " << i;
  }

  Pose chase{};
  std::shared_ptr<engine::AnimatorController> moves;
};

TEST_F(ShippedCameraMovesTest, EveryMoveMeetsTheNextWhereItLeavesOff) {
  ExpectSame(At("Start", -1.0f), chase, "the start move settles into the chase");
  ExpectSame(At("Chase", 0.0f), chase, "the chase is the scene's pose");
  ExpectSame(At("Win", 0.0f), chase, "the win move leaves from the chase");
  ExpectSame(At("Fail", 0.0f), chase, "the fail move leaves from the chase");
  ExpectSame(At("Win", -1.0f), At("WinHold", 0.0f), "the win hold goes on from the win move");
  ExpectSame(At("Fail", -1.0f), At("FailHold", 0.0f), "the fail hold goes on from the fail move");
  ExpectSame(At("Browse", 0.0f), At("Start", 0.0f), "the start move leaves from the browse pose");
  ExpectSame(At("Restart", -1.0f), At("Browse", 0.0f), "a restart ends on the browse pose");
}

// The rig sits on the rider when the win move plays, turned along the track: the move's end
// looks back at the rider from in front, and every pose keeps the rider's body in view.
TEST_F(ShippedCameraMovesTest, TheWinMoveEndsFacingTheRiderAndNoPoseLosesIt) {
  const glm::vec3 rider(0.0f, 1.2f, 0.0f);  // the body's middle, in the rig's space
  auto angleToRider = [&](const Pose& pose) {
    const glm::vec3 position(pose[0], pose[1], pose[2]);
    const glm::quat turn(glm::radians(glm::vec3(pose[3], pose[4], pose[5])));
    const glm::vec3 forward = turn * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::degrees(std::acos(glm::dot(forward, glm::normalize(rider - position))));
  };
  const Pose end = At("WinHold", -1.0f);
  EXPECT_GT(end[2], 1.0f) << "in front of the rider";
  EXPECT_LT(angleToRider(end), 10.0f);
  for (const char* name : {"Browse", "Start", "Win", "WinHold"})
    for (float t = 0.0f; t <= State(name).m_length; t += 0.25f)
      EXPECT_LT(angleToRider(At(name, t)), 25.0f) << name << " at " << t << " s";
}

}  // namespace
