/*
 * Tests input scripts, which are JSON arrays of events tied to frame numbers, in both directions.
 * Reading goes from a temporary file to a ScriptedInput, whose Fill then puts the events of one
 * frame into a FrameInput. Writing records FrameInputs, sets the end frame, saves the file and
 * reads it back for comparison. A tap or a key counts for two frames, as its release falls into
 * the frame after its press.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/FrameInput.h"
#include "engine/platform/ScriptedInput.h"

namespace {

namespace fs = std::filesystem;

class ScriptedInputTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's script.
  ScriptedInputTest() : m_file(fs::temp_directory_path() / ("bikerace-script-" + std::to_string(::getpid()) + ".json")) {}
  // Removing a file that does not exist is no error, so tests that never write the script need no
  // special case.
  ~ScriptedInputTest() override { fs::remove(m_file); }

  // The temporary stream is closed at the end of its statement, so the text is fully on disk
  // before it is read. Opening it also truncates the file, which lets one test load many scripts
  // in turn. A refused script gives an empty optional and fills the error.
  std::optional<engine::ScriptedInput> Load(const std::string& text, std::string& error) {
    std::ofstream(m_file) << text;
    return engine::ScriptedInput::FromJsonFile(m_file.string(), error);
  }

  fs::path m_file;
};

TEST_F(ScriptedInputTest, ReadsTapsTextAndKeysIntoTheirFrames) {
  std::string error;
  auto input = Load(R"([{"frame": 2, "tap": [100, 200]}, {"frame": 3, "text": "Bob"}, {"frame": 3, "key": "Backspace"}])", error);
  ASSERT_TRUE(input) << error;
  engine::FrameInput frame2, frame3, frame4;
  input->Fill(2, frame2);
  input->Fill(3, frame3);
  input->Fill(4, frame4);
  ASSERT_EQ(frame2.pointerEvents.size(), 1u);
  EXPECT_EQ(frame2.pointerEvents[0].kind, engine::PointerEvent::Kind::Press);
  EXPECT_EQ(frame2.pointerEvents[0].position, glm::vec2(100, 200));
  // No pointer event is scripted for frame 3; this one is the release of the tap in frame 2.
  ASSERT_EQ(frame3.pointerEvents.size(), 1u);
  EXPECT_EQ(frame3.pointerEvents[0].kind, engine::PointerEvent::Kind::Release);
  EXPECT_EQ(frame3.text, "Bob");
  ASSERT_EQ(frame3.keyEvents.size(), 1u);
  EXPECT_TRUE(frame3.keyEvents[0].pressed);
  ASSERT_EQ(frame4.keyEvents.size(), 1u);
  EXPECT_FALSE(frame4.keyEvents[0].pressed) << "a scripted key is released in the next frame";
}

TEST_F(ScriptedInputTest, FocusChangesReachTheirFramesAndTheInputState) {
  std::string error;
  auto input = Load(R"([{"frame": 1, "focus": false}, {"frame": 3, "focus": true}])", error);
  ASSERT_TRUE(input) << error;
  // One state is kept across all frames because focus persists, while the change flag has to be
  // worked out anew by each Apply.
  engine::InputState state;
  std::vector<std::pair<bool, bool>> seen;  // (has focus, changed this frame) per frame
  for (int i = 0; i < 5; ++i) {
    // A fresh object per frame, so a frame without a focus event brings none and the state must
    // remember the last one.
    engine::FrameInput frame;
    input->Fill(i, frame);
    state.Apply(frame);
    seen.emplace_back(state.hasFocus, state.focusChangedThisFrame);
  }
  // Frame 0 starts focused, frame 1 loses focus, frame 2 stays without it and reports no change,
  // frame 3 regains it, and frame 4 stays focused.
  const std::vector<std::pair<bool, bool>> expected = {{true, false}, {false, true}, {false, false}, {true, true}, {true, false}};
  EXPECT_EQ(seen, expected);
  // Telling a focused window that it is focused changes nothing.
  engine::FrameInput again;
  again.focus = true;
  state.Apply(again);
  EXPECT_FALSE(state.focusChangedThisFrame);
}

TEST_F(ScriptedInputTest, DamagedScriptsAreRefusedWithTheFileAndTheEvent) {
  // Each text is searched for anywhere in the message, so it may leave out the tail, as the 720.5
  // case does. The first script is 27 bytes long, so byte 28 is the position just past its end,
  // where the array should have gone on or closed. The frame 18446744073709551615 is 2^64 - 1,
  // which would turn into -1 if it were forced into a signed 64-bit integer.
  const struct {
    const char* text;
    const char* errorEnd;
  } cases[] = {
      {"[{\"frame\": 1, \"tap\": [1, 2]", ": malformed JSON at byte 28"},
      {"[{\"frame\": 1e400, \"tap\": [1, 2]}]", "number overflow parsing '1e400'"},
      {"{\"frame\": 1}", ": an input script is an array of events"},
      {"[{\"tap\": [1, 2]}]", ": event 0: needs an integer \"frame\""},
      {"[{\"frame\": 1, \"tap\": [1]}]", ": event 0: \"tap\" needs [x, y]"},
      {"[{\"frame\": 1, \"key\": \"NoSuchKey\"}]", ": event 0: unknown key"},
      {"[{\"frame\": 1, \"keyDown\": \"F13\"}]", ": event 0: unknown key"},
      {"[{\"frame\": 1, \"end\": 1}]", ": event 0: \"end\" needs true or false"},
      {"[{\"frame\": 1, \"focus\": 0}]", ": event 0: \"focus\" needs true or false"},
      {"[{\"frame\": 1, \"frameTime\": -0.1}]", ": event 0: \"frameTime\" needs seconds from 0 to 1"},
      {"[{\"frame\": 1, \"frameTime\": \"fast\"}]", ": event 0: \"frameTime\" needs seconds from 0 to 1"},
      {"[{\"frame\": 1, \"screen\": [0, 100]}]", ": event 0: \"screen\" needs [width, height], each from 1 to 16384"},
      {"[{\"frame\": 1, \"screen\": [720.5, 1280]}]", ": event 0: \"screen\" needs [width, height]"},
      {"[{\"frame\": 1}]", ": event 0: no tap, press, release, move, text, key, keyDown, keyUp, frameTime, screen, focus or end"},
      // Frames that would overflow on the release one frame later, wrap, or never come.
      {"[{\"frame\": 1, \"text\": \"a\"}, {\"frame\": 9223372036854775807, \"tap\": [1, 2]}]",
       ": event 1: \"frame\" must be from 0 to 1000000000"},
      {"[{\"frame\": 18446744073709551615, \"key\": \"a\"}]", ": event 0: \"frame\" must be from 0 to 1000000000"},
      {"[{\"frame\": -1, \"tap\": [1, 2]}]", ": event 0: \"frame\" must be from 0 to 1000000000"},
      {"[{\"frame\": 1000000001, \"text\": \"a\"}]", ": event 0: \"frame\" must be from 0 to 1000000000"},
      // Positions a float cannot hold.
      {"[{\"frame\": 1, \"tap\": [1e39, 2]}]", ": event 0: \"tap\" lies beyond float range"},
      {"[{\"frame\": 1, \"move\": [0, -1e300]}]", ": event 0: \"move\" lies beyond float range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(Load(c.text, error));
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // message begins with the file's path.
    EXPECT_EQ(error.rfind(m_file.string(), 0), 0u) << error;
    EXPECT_NE(error.find(c.errorEnd), std::string::npos) << error;
  }
}

TEST_F(ScriptedInputTest, TheLastFrameAndTheLargestFloatPositionsAreKept) {
  std::string error;
  // The events stand in descending frame order, so this also shows that a script need not be
  // sorted. Both coordinates lie just inside float range, which ends near 3.4028e38.
  auto input = Load(R"([{"frame": 1000000000, "tap": [3.4e38, -3.4e38]}, {"frame": 0, "key": "a"}])", error);
  ASSERT_TRUE(input) << error;
  engine::FrameInput last, afterLast, first;
  input->Fill(engine::ScriptedInput::kLastFrame, last);
  // The limit applies to frames written in a script. The release of a tap in the last allowed
  // frame still arrives one frame beyond it.
  input->Fill(engine::ScriptedInput::kLastFrame + 1, afterLast);
  input->Fill(0, first);
  ASSERT_EQ(last.pointerEvents.size(), 1u);
  EXPECT_EQ(last.pointerEvents[0].position, glm::vec2(3.4e38f, -3.4e38f));
  ASSERT_EQ(afterLast.pointerEvents.size(), 1u);
  EXPECT_EQ(afterLast.pointerEvents[0].kind, engine::PointerEvent::Kind::Release);
  EXPECT_EQ(first.keyEvents.size(), 1u);
}

// What a run recorded, written and read back, gives every frame the same input: pointer events
// in their order at exact positions, held keys released when they were, typed text, the frame's
// time and the screen's size, the focus going and coming back, the end.
TEST_F(ScriptedInputTest, ARecordingReadsBackFrameForFrame) {
  std::vector<engine::FrameInput> frames(4);
  frames[0].pointerEvents = {{engine::PointerEvent::Kind::Press, {360.0f, 280.0f}},
                             {engine::PointerEvent::Kind::Move, {359.80645751953125f, 0.1f}}};
  // Both keys are held through frame 1 and released in frame 2. A recording that stored them as
  // plain key strokes would release them in frame 1 and fail the comparison there.
  frames[0].keyEvents = {{engine::KeyCode::LeftShift, true}, {engine::KeyCode::B, true}};
  frames[0].text = "B";
  // The order within the frame matters: F11 goes down between the two releases. It is never
  // released, so frame 3 must come back without any key event.
  frames[2].keyEvents = {{engine::KeyCode::B, false}, {engine::KeyCode::F11, true}, {engine::KeyCode::LeftShift, false}};
  // A very small and a very large value, which a fixed number of decimals would lose or distort.
  frames[2].pointerEvents = {{engine::PointerEvent::Kind::Release, {1e-7f, 3.4e38f}}};
  // A character of more than one byte in UTF-8, followed by a digit.
  frames[3].text = "ø7";
  // A window's frames: times that vary, a resize.
  frames[1].deltaSeconds = 0.0213f;
  frames[2].deltaSeconds = 0.0213f;
  // Zero is a real frame time and must be read back as such, not as a missing value.
  frames[3].deltaSeconds = 0.0f;
  // Frames 0 and 1 keep their default size, so the replay must not apply the resize before frame
  // 2.
  frames[2].screenWidth = frames[3].screenWidth = 1280;
  frames[2].screenHeight = frames[3].screenHeight = 720;
  frames[1].focus = false;
  frames[3].focus = true;
  engine::ScriptedInput recording;
  for (std::size_t i = 0; i < frames.size(); ++i) recording.Record(static_cast<std::int64_t>(i), frames[i]);
  // Frames 0 to 3 are recorded, so 4 is the first frame after them.
  recording.EndAt(4);
  std::string error;
  ASSERT_TRUE(recording.WriteJsonFile(m_file.string(), error)) << error;
  auto replay = engine::ScriptedInput::FromJsonFile(m_file.string(), error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->EndFrame(), std::optional<std::int64_t>(4));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    engine::FrameInput got;
    replay->Fill(static_cast<std::int64_t>(i), got);
    // Asserted rather than expected, because the loop below indexes both lists with the length of
    // one.
    ASSERT_EQ(got.pointerEvents.size(), frames[i].pointerEvents.size());
    for (std::size_t e = 0; e < got.pointerEvents.size(); ++e) {
      EXPECT_EQ(got.pointerEvents[e].kind, frames[i].pointerEvents[e].kind);
      // Positions are compared exactly, without a tolerance: the text form has to carry enough
      // digits to restore the same float.
      EXPECT_EQ(got.pointerEvents[e].position, frames[i].pointerEvents[e].position);
    }
    ASSERT_EQ(got.keyEvents.size(), frames[i].keyEvents.size());
    for (std::size_t e = 0; e < got.keyEvents.size(); ++e) {
      EXPECT_EQ(got.keyEvents[e].key, frames[i].keyEvents[e].key);
      EXPECT_EQ(got.keyEvents[e].pressed, frames[i].keyEvents[e].pressed);
    }
    EXPECT_EQ(got.text, frames[i].text);
    EXPECT_EQ(got.deltaSeconds, frames[i].deltaSeconds);
    EXPECT_EQ(got.screenWidth, frames[i].screenWidth);
    EXPECT_EQ(got.screenHeight, frames[i].screenHeight);
    EXPECT_EQ(got.focus, frames[i].focus);
  }
}

TEST_F(ScriptedInputTest, AWriteThatFailsSaysSoAndLeavesNothingBehind) {
  // A folder stands where the script should go, with a file in it that must survive.
  const fs::path folder = m_file.string() + ".d";
  fs::create_directories(folder);
  std::ofstream(folder / "kept.txt") << "kept";
  engine::ScriptedInput recording;
  recording.Tap(3, {5, 6});
  std::string error;
  EXPECT_FALSE(recording.WriteJsonFile(folder.string(), error));
  EXPECT_EQ(error, folder.string() + ": cannot write the input script");
  EXPECT_TRUE(fs::exists(folder / "kept.txt"));
  // The path checked is the target's name with ".part" added, which would remain beside the folder
  // if a failed write did not clean up.
  EXPECT_FALSE(fs::exists(folder.string() + ".part")) << "the half-way file is removed";
  // The fixture's destructor removes only the script file, and this folder is not empty, so it
  // needs a recursive removal here.
  fs::remove_all(folder);
}

}  // namespace
