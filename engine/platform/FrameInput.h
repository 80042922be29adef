#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/KeyCode.h"

namespace engine {

// One frame's worth of input from a platform backend (the SDL window or a script).
// Pixel positions count from the bottom-left corner of the screen, y up.
struct PointerEvent {
  enum class Kind { Press, Release, Move };
  Kind kind = Kind::Move;
  glm::vec2 position{0.0f};
};

struct KeyEvent {
  KeyCode key = KeyCode::None;
  bool pressed = true;  // false: released
};

struct FrameInput {
  static constexpr float kDefaultDeltaSeconds = 1.0f / 60.0f;
  static constexpr int kDefaultScreenWidth = 720;
  static constexpr int kDefaultScreenHeight = 1280;

  float deltaSeconds = kDefaultDeltaSeconds;  // real time since the previous frame
  std::vector<PointerEvent> pointerEvents;
  std::vector<KeyEvent> keyEvents;
  std::string text;                   // UTF-8 typed this frame, for the focused input field
  // Set when the window gained (true) or lost (false) the keyboard focus this frame; the last
  // change of the frame wins.
  std::optional<bool> focus;
  int screenWidth = kDefaultScreenWidth;
  int screenHeight = kDefaultScreenHeight;

  // Back to a fresh frame's values, keeping the buffers: a backend fills the same FrameInput
  // every frame, and a frame with pointer or key events must not allocate.
  void Clear() {
    deltaSeconds = kDefaultDeltaSeconds;
    pointerEvents.clear();
    keyEvents.clear();
    text.clear();
    focus.reset();
    screenWidth = kDefaultScreenWidth;
    screenHeight = kDefaultScreenHeight;
  }
};

}  // namespace engine
