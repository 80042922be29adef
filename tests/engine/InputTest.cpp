/*
 * Feeds hand-made platform frames to the engine and reads them back through the static Input
 * queries. Presses and releases show as edges for the frame they arrive in, while held state and
 * the pointer position carry over to later frames. The queries are therefore made after each frame
 * and before the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/FrameInput.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::PointerEvent;

class InputTest : public EngineTest {
 protected:
  // Runs one engine frame with these events. Whatever is left out is empty for that frame, so a
  // key once pressed stays held until a later call passes its release.
  void Frame(std::vector<PointerEvent> pointer, std::vector<engine::KeyEvent> keys = {}, std::string text = {}) {
    engine::FrameInput frame;
    frame.pointerEvents = std::move(pointer);
    frame.keyEvents = std::move(keys);
    frame.text = std::move(text);
    frame.screenWidth = 1080;
    frame.screenHeight = 1920;
    GetEngine().RunFrame(frame);
  }
};

TEST_F(InputTest, PointerAndKeysReportPressHoldAndReleasePerFrame) {
  using K = PointerEvent::Kind;
  // One frame's events and the answers expected after it; the pointer and the Space key go through
  // the same states side by side.
  struct Step {
    std::vector<PointerEvent> pointer;
    std::vector<engine::KeyEvent> keys;
    bool down, held, up;
    bool keyDown, keyHeld, keyUp;
  };
  const std::vector<Step> steps = {
      {{{K::Press, {10, 20}}}, {{KeyCode::Space, true}}, true, true, false, true, true, false},
      {{{K::Move, {30, 40}}}, {}, false, true, false, false, true, false},
      {{{K::Release, {30, 40}}}, {{KeyCode::Space, false}}, false, false, true, false, false, true},
      {{}, {}, false, false, false, false, false, false},
      // A tap within one frame: both edges, nothing held afterwards.
      {{{K::Press, {5, 5}}, {K::Release, {5, 5}}}, {{KeyCode::Space, true}, {KeyCode::Space, false}},
       true, false, true, true, false, true},
  };
  // Order matters: the hold in frame 2 exists only because of the press in frame 1.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    const Step& s = steps[i];
    Frame(s.pointer, s.keys);
    EXPECT_EQ(Input::GetMouseButtonDown(0), s.down);
    EXPECT_EQ(Input::GetMouseButton(0), s.held);
    EXPECT_EQ(Input::GetMouseButtonUp(0), s.up);
    EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), s.keyDown);
    EXPECT_EQ(Input::GetKey(KeyCode::Space), s.keyHeld);
    EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), s.keyUp);
    EXPECT_FALSE(Input::GetMouseButton(1)) << "only the primary pointer";
  }
}

TEST_F(InputTest, PositionTextAndScreenSizeComeFromTheFrame) {
  Frame({{PointerEvent::Kind::Press, {12, 34}}}, {}, "Zoë");
  EXPECT_EQ(Input::MousePosition(), glm::vec3(12, 34, 0));
  EXPECT_EQ(Input::InputString(), "Zoë");
  EXPECT_EQ(Input::ScreenWidth(), 1080);
  EXPECT_EQ(Input::ScreenHeight(), 1920);
  // A frame without events keeps the pointer position but drops the text, which belongs to the one
  // frame that brought it.
  Frame({});
  EXPECT_EQ(Input::MousePosition(), glm::vec3(12, 34, 0)) << "the pointer stays where it was";
  EXPECT_EQ(Input::InputString(), "");
}

// Backends may hand in codes outside the engine's keys (a typed name's first byte above 127
// reads as a negative char): they are ignored, never stored out of range.
TEST_F(InputTest, KeyCodesOutsideTheTrackedRangeAreIgnored) {
  // -61 is the byte 195 read as a signed char, the first byte of "ë" in UTF-8; 100000 is past the
  // other end.
  const KeyCode strange[] = {static_cast<KeyCode>(-61), static_cast<KeyCode>(100000)};
  for (const KeyCode key : strange) {
    // Escape follows the strange key in the same frame, so a writer that gave up on the whole
    // event list at a bad code would fail here.
    Frame({}, {{key, true}, {KeyCode::Escape, true}});
    EXPECT_FALSE(Input::GetKeyDown(key));
    EXPECT_FALSE(Input::GetKey(key));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Frame({}, {{key, false}, {KeyCode::Escape, false}});
    EXPECT_FALSE(Input::GetKeyUp(key));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  }
  Frame({}, {{KeyCode::RightAlt, true}});
  EXPECT_TRUE(Input::GetKey(KeyCode::RightAlt)) << "the highest key the engine names";
}

}  // namespace
