/*
 * Holds the headless platform and the SDL window to the same behaviour towards game code.
 * RunHeadless and RunWindowed play one short script of pointer, text and key actions, a probe
 * component records what each frame's Update sees, and the two recordings must be equal frame by
 * frame. The window tests after that push SDL events and read the FrameInput straight from
 * BeginFrame, to check how touch, focus, keys and quitting are translated.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/FrameDriver.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "tests/render/OffscreenWindow.h"

namespace {

// What game code can see of its platform in one frame.
struct Seen {
  // Down and up mark the frame of the change itself, while held lasts from press to release.
  bool down, held, up;
  glm::vec2 pointer;
  bool backspaceDown, backspaceUp;
  std::string text;
  int width, height;
  float delta;
  // Member by member and exact, floats included: the pointer position and frame time must match to
  // the last bit, without a tolerance.
  bool operator==(const Seen&) const = default;
};

// Adds one Seen per Update, so an index into the recording is a frame number. The caller must set
// out before the first frame runs and keep the vector alive while frames run.
class InputProbe : public engine::Component {
 public:
  std::vector<Seen>* out = nullptr;
  void Update() override {
    out->push_back(Seen{engine::Input::GetMouseButtonDown(0), engine::Input::GetMouseButton(0),
                        engine::Input::GetMouseButtonUp(0), glm::vec2(engine::Input::MousePosition()),
                        engine::Input::GetKeyDown(engine::KeyCode::Backspace),
                        engine::Input::GetKeyUp(engine::KeyCode::Backspace), engine::Input::InputString(),
                        engine::Input::ScreenWidth(), engine::Input::ScreenHeight(), engine::Time::DeltaTime()});
  }
};

// GoogleTest prints a mismatch through this operator, which it finds because it stands in the same
// namespace as Seen.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{down " << s.down << " held " << s.held << " up " << s.up << " at " << s.pointer.x << "," << s.pointer.y
            << " bs " << s.backspaceDown << s.backspaceUp << " text '" << s.text << "' " << s.width << "x" << s.height
            << " dt " << s.delta << "}";
}

// The last scripted action falls on frame 6, so frame 7 shows whether any input lingers after it.
constexpr int kFrames = 8;

std::vector<Seen> RunHeadless() {
  // The engine must exist before the probe is created, as GameObject::Create is not told which
  // engine it belongs to.
  engine::Engine engine;
  std::vector<Seen> seen;
  engine::GameObject::Create("Probe")->AddComponent<InputProbe>()->out = &seen;
  engine::ScriptedInput script;
  // Frames count from 0, so the press shows up in seen[2]. Positions here count from the
  // bottom-left.
  script.AddPointer(2, {engine::PointerEvent::Kind::Press, {100.0f, 200.0f}});
  script.AddPointer(3, {engine::PointerEvent::Kind::Release, {100.0f, 200.0f}});
  script.AddText(4, "Bo");
  script.AddKey(5, engine::KeyCode::Backspace, true);
  script.AddKey(6, engine::KeyCode::Backspace, false);
  engine::HeadlessPlatform platform({.frameSeconds = 1.0f / 60.0f, .frames = kFrames}, script);
  engine::FrameDriver::Run(engine, platform);
  return seen;
}

// The same player actions arriving as SDL events, one frame's worth before each frame.
std::vector<Seen> RunWindowed() {
  engine::Engine engine;
  std::vector<Seen> seen;
  engine::GameObject::Create("Probe")->AddComponent<InputProbe>()->out = &seen;
  engine::WindowSettings settings;
  settings.offscreen = true;
  settings.vsync = false;
  settings.fixedFrameSeconds = 1.0f / 60.0f;
  // Ends the run after as many frames as the headless one, since the callback below does not stop
  // it.
  settings.frames = kFrames;
  auto platform = engine::SdlPlatform::Open(settings);
  // The empty result fails the test's size check, which then reports that the window did not open.
  if (!platform) return {};
  // SDL counts y from the top, so the script's 200 from the bottom becomes height - 200: in a
  // window 1280 high, 1080.
  const int height = platform->DrawableHeight();
  engine::FrameDriver::Run(engine, *platform, [&] {
    // After frames 0 and 1 the count is 2, so the press is queued just before frame 2, where the
    // headless script has it. Changing a case here means changing its twin in RunHeadless.
    switch (platform->FramesRun()) {  // the frame that comes next
      case 2: engine::SdlPlatform::PushMouseButton(true, 100, height - 200); break;
      case 3: engine::SdlPlatform::PushMouseButton(false, 100, height - 200); break;
      case 4: engine::SdlPlatform::PushText("Bo"); break;
      case 5: engine::SdlPlatform::PushKey(engine::KeyCode::Backspace, true); break;
      case 6: engine::SdlPlatform::PushKey(engine::KeyCode::Backspace, false); break;
      default: break;
    }
    return false;
  });
  return seen;
}

// Game code cannot tell the two backends apart: the same actions, the same frames of input.
TEST(PlatformContractTest, HeadlessAndWindowGiveGameCodeTheSameFrames) {
  const std::vector<Seen> headless = RunHeadless();
  const std::vector<Seen> windowed = RunWindowed();
  // Both sizes must be settled before the loop, which indexes the two recordings up to kFrames.
  ASSERT_EQ(headless.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(windowed.size(), headless.size()) << "the offscreen window did not open";
  for (int i = 0; i < kFrames; ++i) EXPECT_EQ(windowed[i], headless[i]) << "frame " << i;
  // Two recordings without any input would also be equal; these lines prove that the events
  // arrived.
  EXPECT_TRUE(windowed[2].down);
  EXPECT_EQ(windowed[4].text, "Bo");
}

// Keeps the base's 720 by 1280 window, on which the pixel positions expected below depend.
class WindowInputTest : public OffscreenWindow {};

// The first finger is the primary pointer (y flipped to count from the bottom); a second
// finger while it is down is not.
TEST_F(WindowInputTest, FirstFingerIsThePrimaryPointer) {
  // Finger positions are fractions of the window from the top-left: 0.25 of 720 is x 180, and 0.75
  // down 1280 leaves y 320 from the bottom. The last argument tells the fingers apart.
  ASSERT_TRUE(engine::SdlPlatform::PushFinger(true, 0.25f, 0.75f, 7));
  ASSERT_TRUE(engine::SdlPlatform::PushFinger(true, 0.9f, 0.1f, 8));
  engine::FrameInput frame;
  ASSERT_TRUE(m_platform->BeginFrame(frame));
  ASSERT_EQ(frame.pointerEvents.size(), 1u);
  EXPECT_EQ(frame.pointerEvents[0].kind, engine::PointerEvent::Kind::Press);
  EXPECT_EQ(frame.pointerEvents[0].position, glm::vec2(180.0f, 320.0f));

  ASSERT_TRUE(engine::SdlPlatform::PushFinger(false, 0.9f, 0.1f, 8));
  ASSERT_TRUE(engine::SdlPlatform::PushFinger(false, 0.5f, 0.5f, 7));
  // The same frame object is filled again, so a single event also shows that the earlier press was
  // cleared and that finger 8 lifting reported nothing.
  ASSERT_TRUE(m_platform->BeginFrame(frame));
  ASSERT_EQ(frame.pointerEvents.size(), 1u);
  EXPECT_EQ(frame.pointerEvents[0].kind, engine::PointerEvent::Kind::Release);
  EXPECT_EQ(frame.pointerEvents[0].position, glm::vec2(360.0f, 640.0f));
}

// The window's focus reaches the frame as it changed; several changes in one frame end as the last.
TEST_F(WindowInputTest, FocusChangesReachTheFrame) {
  engine::FrameInput frame;
  ASSERT_TRUE(engine::SdlPlatform::PushFocus(false));
  ASSERT_TRUE(m_platform->BeginFrame(frame));
  EXPECT_EQ(frame.focus, std::optional<bool>(false));
  // The frame still holds false from the call before, so BeginFrame has to reset it.
  ASSERT_TRUE(m_platform->BeginFrame(frame));
  EXPECT_EQ(frame.focus, std::nullopt) << "no change, no report";
  ASSERT_TRUE(engine::SdlPlatform::PushFocus(true));
  ASSERT_TRUE(engine::SdlPlatform::PushFocus(false));
  ASSERT_TRUE(engine::SdlPlatform::PushFocus(true));
  ASSERT_TRUE(m_platform->BeginFrame(frame));
  EXPECT_EQ(frame.focus, std::optional<bool>(true));
}

// Keys come through as the engine's key codes; F3 also shows the frame-time overlay.
TEST_F(WindowInputTest, KeysMapToKeyCodesAndF3TogglesTheOverlay) {
  // Captured before F3 is pushed, as the picture without the overlay to compare with.
  const engine::Texture before = DrawFrame();
  for (engine::KeyCode key : {engine::KeyCode::A, engine::KeyCode::Alpha7, engine::KeyCode::Return,
                              engine::KeyCode::LeftArrow, engine::KeyCode::F3})
    ASSERT_TRUE(engine::SdlPlatform::PushKey(key, true));
  engine::FrameInput frame;
  ASSERT_TRUE(m_platform->BeginFrame(frame));
  ASSERT_EQ(frame.keyEvents.size(), 5u);
  EXPECT_EQ(frame.keyEvents[0].key, engine::KeyCode::A);
  EXPECT_EQ(frame.keyEvents[1].key, engine::KeyCode::Alpha7);
  EXPECT_EQ(frame.keyEvents[2].key, engine::KeyCode::Return);
  EXPECT_EQ(frame.keyEvents[3].key, engine::KeyCode::LeftArrow);
  EXPECT_EQ(frame.keyEvents[4].key, engine::KeyCode::F3);
  // This frame was begun by hand to look at its events, so it is also run and ended by hand before
  // DrawFrame begins the next one.
  m_engine.RunFrame(frame);
  m_platform->EndFrame();
  EXPECT_TRUE(m_platform->GetRenderer().OverlayVisible());
  // The overlay's yellow text sits in the top-left corner, where the empty frame was black.
  auto yellow = [](const Rgba& p) { return p.r > 200 && p.g > 200 && p.b < 150; };
  // The second pair is width and height: 300 by 100 pixels from y 1180 reach the top edge at 1280.
  const engine::UiRect corner{{0.0f, 1180.0f}, {300.0f, 100.0f}};
  EXPECT_EQ(CountPixels(before, corner, yellow).inside, 0);
  EXPECT_GT(CountPixels(DrawFrame(), corner, yellow).inside, 100);
}

// Closing the window ends the run.
TEST_F(WindowInputTest, QuitEndsTheRun) {
  // One complete frame first shows that the run was going before the quit event.
  RunFrames(1);
  ASSERT_TRUE(engine::SdlPlatform::PushQuit());
  engine::FrameInput frame;
  // Called directly because RunFrames asserts that BeginFrame returns true, and here false is the
  // expected answer.
  EXPECT_FALSE(m_platform->BeginFrame(frame));
}

}  // namespace
