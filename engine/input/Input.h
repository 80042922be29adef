#pragma once

#include <bitset>
#include <cstddef>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/input/KeyCode.h"

namespace engine {

struct FrameInput;

// What the input looked like at the start of this frame, derived from the platform's events.
struct InputState {
  // Key codes from 0 up to this are tracked (every KeyCode is); a backend's other codes are
  // ignored. Fixed sets, so a frame with key events allocates nothing.
  static constexpr std::size_t kKeySlots = 512;
  using KeySet = std::bitset<kKeySlots>;

  bool pointerHeld = false;
  bool pointerPressedThisFrame = false;
  bool pointerReleasedThisFrame = false;
  glm::vec2 pointerPosition{0.0f};
  KeySet keysHeld;
  KeySet keysPressedThisFrame;
  KeySet keysReleasedThisFrame;
  std::string textThisFrame;
  bool hasFocus = true;  // a window starts focused; headless runs always are unless scripted
  bool focusChangedThisFrame = false;
  int screenWidth = 720;
  int screenHeight = 1280;

  void Apply(const FrameInput& frame);
};

// The primary pointer (left mouse button or first finger), keys and screen size.
class Input {
 public:
  static bool GetMouseButtonDown(int button = 0);  // pressed during this frame
  static bool GetMouseButton(int button = 0);      // held
  static bool GetMouseButtonUp(int button = 0);    // released during this frame
  static glm::vec3 MousePosition();                // pixels from the bottom-left, z = 0
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static const std::string& InputString();          // text typed this frame
  // Whether the window has the focus, and whether that changed at the start of this frame.
  static bool HasFocus();
  static bool FocusChangedThisFrame();
  static int ScreenWidth();
  static int ScreenHeight();
};

}  // namespace engine
