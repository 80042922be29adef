/*
 * Feeds scripted pointer events to the engine frame by frame and checks which touch events the
 * input controller raises, in which order and with which points. The fixture subscribes to the
 * four events and turns each into a line of text, so a whole gesture compares as a list of
 * strings. Frame runs the engine first and the controller second, so the controller sees the
 * pointer state of the same frame. The start and current points are checked as well, both after a
 * finished gesture and during a press.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "race/InputController.h"
#include "tests/support/EngineTest.h"

namespace {

using K = engine::PointerEvent::Kind;

// Casting to int drops the fraction, which loses nothing here because the tests use whole
// coordinates, and keeps entries short: (100, 200, 0) becomes "100,200,0".
std::string Point(const glm::vec3& p) {
  return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + "," +
         std::to_string(static_cast<int>(p.z));
}

// Each frame's pointer events go through the engine's input, then the controller tracks them and
// the four events are written to a journal.
class InputControllerTest : public EngineTest {
 protected:
  InputControllerTest() {
    m_input = engine::GameObject::Create("Input")->AddComponent<InputController>();
    using Point1 = engine::Event<glm::vec3>::Handler;
    using Point2 = engine::Event<glm::vec3, glm::vec3>::Handler;
    m_input->m_onTouchDown.AddListener(Point1::FromCallable([this](glm::vec3 p) { m_journal.push_back("down " + Point(p)); }));
    m_input->m_onTouch.AddListener(Point1::FromCallable([this](glm::vec3 p) { m_journal.push_back("touch " + Point(p)); }));
    m_input->m_onTouchMove.AddListener(Point2::FromCallable(
        [this](glm::vec3 from, glm::vec3 to) { m_journal.push_back("move " + Point(from) + " " + Point(to)); }));
    m_input->m_onTouchUp.AddListener(Point1::FromCallable([this](glm::vec3 p) { m_journal.push_back("up " + Point(p)); }));
  }
  void Frame(std::vector<engine::PointerEvent> events) {
    engine::FrameInput frame;
    frame.pointerEvents = std::move(events);
    // The engine must take in the events before OnUpdate is called by hand; the other way round
    // the controller would see the previous frame's pointer.
    GetEngine().RunFrame(frame);
    m_input->OnUpdate(1.0f / 60.0f, 1.0f / 60.0f);
  }

  InputController* m_input = nullptr;
  std::vector<std::string> m_journal;
};

TEST_F(InputControllerTest, GesturesBecomeTouchEvents) {
  struct Case {
    const char* name;
    // Each inner list is one frame; an empty one is a frame in which the pointer does nothing.
    std::vector<std::vector<engine::PointerEvent>> frames;
    std::vector<std::string> journal;
  };
  // In the drag, frame 2 moves to 130 but first reports "touch" at 100, the point known before the
  // move, and then "move" from 100 to 130. Frame 3 has no movement and gives just "touch" at 130.
  // Frame 4 moves again, still measured from the press point. The release frame gives "up" without
  // a "touch".
  const std::vector<Case> cases = {
      {"a tap: no move, release at the press point",
       {{{K::Press, {100, 200}}}, {}, {{K::Release, {100, 200}}}},
       {"down 100,200,0", "touch 100,200,0", "touch 100,200,0", "up 100,200,0"}},
      {"a drag reports the press point first, once per frame that moved",
       {{{K::Press, {100, 200}}}, {{K::Move, {130, 200}}}, {}, {{K::Move, {160, 200}}}, {{K::Release, {160, 200}}}},
       {"down 100,200,0", "touch 100,200,0", "touch 100,200,0", "move 100,200,0 130,200,0", "touch 130,200,0",
        "touch 130,200,0", "move 100,200,0 160,200,0", "up 160,200,0"}},
      {"a press and a move in one frame: the held step sees the new point at once",
       {{{K::Press, {10, 10}}, {K::Move, {40, 10}}}, {{K::Release, {40, 10}}}},
       {"down 40,10,0", "touch 40,10,0", "up 40,10,0"}},
      {"a release without a press reports no point",
       {{{K::Release, {5, 5}}}},
       {"up -1,-1,-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The controller is shared by the cases and only the journal is cleared, so a gesture that
    // left a press behind would disturb the next case.
    m_journal.clear();
    for (const auto& events : c.frames) Frame(events);
    EXPECT_EQ(m_journal, c.journal);
    // (-1, -1, -1) marks the absence of a press; it is also the point reported by a release that
    // had no press.
    EXPECT_EQ(m_input->StartPoint(), glm::vec3(-1.0f)) << "no press in progress afterwards";
    EXPECT_EQ(m_input->CurrentPoint(), glm::vec3(-1.0f));
  }
}

TEST_F(InputControllerTest, WithoutListenersThePointsAreStillTracked) {
  // The fixture's own listeners are removed, so the events are raised with nobody subscribed.
  m_input->m_onTouchDown.RemoveAllListeners();
  m_input->m_onTouch.RemoveAllListeners();
  m_input->m_onTouchMove.RemoveAllListeners();
  m_input->m_onTouchUp.RemoveAllListeners();
  Frame({{K::Press, {100, 200}}});
  Frame({{K::Move, {120, 250}}});
  // The start point stays at the press while the current point follows the move.
  EXPECT_EQ(m_input->StartPoint(), glm::vec3(100, 200, 0));
  EXPECT_EQ(m_input->CurrentPoint(), glm::vec3(120, 250, 0));
  EXPECT_TRUE(m_journal.empty());
}

}  // namespace
