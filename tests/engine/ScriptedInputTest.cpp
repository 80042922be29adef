#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/FrameInput.h"
#include "engine/platform/ScriptedInput.h"

namespace {

namespace fs = std::filesystem;

class ScriptedInputTest : public ::testing::Test {
 protected:
  ScriptedInputTest() : m_file(fs::temp_directory_path() / ("bikerace-script-" + std::to_string(::getpid()) + ".json")) {}
  ~ScriptedInputTest() override { fs::remove(m_file); }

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
  ASSERT_EQ(frame3.pointerEvents.size(), 1u);
  EXPECT_EQ(frame3.pointerEvents[0].kind, engine::PointerEvent::Kind::Release);
  EXPECT_EQ(frame3.text, "Bob");
  ASSERT_EQ(frame3.keyEvents.size(), 1u);
  EXPECT_TRUE(frame3.keyEvents[0].pressed);
  ASSERT_EQ(frame4.keyEvents.size(), 1u);
  EXPECT_FALSE(frame4.keyEvents[0].pressed) << "a scripted key is released in the next frame";
}

TEST_F(ScriptedInputTest, DamagedScriptsAreRefusedWithTheFileAndTheEvent) {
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
      {"[{\"frame\": 1}]", ": event 0: no tap, press, release, move, text, key, keyDown, keyUp or end"},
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
    EXPECT_EQ(error.rfind(m_file.string(), 0), 0u) << error;
    EXPECT_NE(error.find(c.errorEnd), std::string::npos) << error;
  }
}

TEST_F(ScriptedInputTest, TheLastFrameAndTheLargestFloatPositionsAreKept) {
  std::string error;
  auto input = Load(R"([{"frame": 1000000000, "tap": [3.4e38, -3.4e38]}, {"frame": 0, "key": "a"}])", error);
  ASSERT_TRUE(input) << error;
  engine::FrameInput last, afterLast, first;
  input->Fill(engine::ScriptedInput::kLastFrame, last);
  input->Fill(engine::ScriptedInput::kLastFrame + 1, afterLast);
  input->Fill(0, first);
  ASSERT_EQ(last.pointerEvents.size(), 1u);
  EXPECT_EQ(last.pointerEvents[0].position, glm::vec2(3.4e38f, -3.4e38f));
  ASSERT_EQ(afterLast.pointerEvents.size(), 1u);
  EXPECT_EQ(afterLast.pointerEvents[0].kind, engine::PointerEvent::Kind::Release);
  EXPECT_EQ(first.keyEvents.size(), 1u);
}

}  // namespace
