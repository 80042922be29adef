/*
 * Folds one frame's platform events into an InputState and answers input queries from the state
 * held by the current Engine. Apply must run once per frame before the queries: it clears the
 * this-frame flags and then sets them again from the new events, while the held flags carry over
 * from frame to frame.
 */
#include "engine/input/Input.h"

#include "engine/app/Engine.h"
#include "engine/platform/FrameInput.h"

namespace engine {
namespace {

// Guards the bitsets: std::bitset::test and set throw on an index past the end, so a negative code
// or one of 512 and above is turned away first.
bool Tracked(KeyCode key) {
  const int code = static_cast<int>(key);
  return code >= 0 && static_cast<std::size_t>(code) < InputState::kKeySlots;
}

bool Contains(const InputState::KeySet& keys, KeyCode key) {
  return Tracked(key) && keys.test(static_cast<std::size_t>(key));
}

const InputState& State() { return Engine::Current().GetInput(); }

}  // namespace

void InputState::Apply(const FrameInput& frame) {
  pointerPressedThisFrame = false;
  pointerReleasedThisFrame = false;
  // Events are applied in order. A press and a release in one frame leave both this-frame flags
  // true and pointerHeld false, so a quick tap is not lost; the position is that of the last
  // event.
  for (const auto& event : frame.pointerEvents) {
    pointerPosition = event.position;
    if (event.kind == PointerEvent::Kind::Press) {
      pointerPressedThisFrame = true;
      pointerHeld = true;
    } else if (event.kind == PointerEvent::Kind::Release) {
      pointerReleasedThisFrame = true;
      pointerHeld = false;
    }
  }
  keysPressedThisFrame.reset();
  keysReleasedThisFrame.reset();
  for (const auto& event : frame.keyEvents) {
    if (!Tracked(event.key)) continue;
    const auto slot = static_cast<std::size_t>(event.key);
    if (event.pressed) {
      keysPressedThisFrame.set(slot);
      keysHeld.set(slot);
    } else {
      keysReleasedThisFrame.set(slot);
      keysHeld.reset(slot);
    }
  }
  textThisFrame = frame.text;
  // Compared before hasFocus is overwritten on the next line; the other way round no change would
  // ever be seen. A frame without a focus value counts as no change.
  focusChangedThisFrame = frame.focus.has_value() && *frame.focus != hasFocus;
  if (frame.focus) hasFocus = *frame.focus;
  screenWidth = frame.screenWidth;
  screenHeight = frame.screenHeight;
}

// Only button 0 exists here; the three button queries answer false for every other number.
bool Input::GetMouseButtonDown(int button) { return button == 0 && State().pointerPressedThisFrame; }
bool Input::GetMouseButton(int button) { return button == 0 && State().pointerHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().pointerReleasedThisFrame; }
glm::vec3 Input::MousePosition() { return glm::vec3(State().pointerPosition, 0.0f); }
bool Input::GetKey(KeyCode key) { return Contains(State().keysHeld, key); }
bool Input::GetKeyDown(KeyCode key) { return Contains(State().keysPressedThisFrame, key); }
bool Input::GetKeyUp(KeyCode key) { return Contains(State().keysReleasedThisFrame, key); }
// Returns a reference to the state's own string, which the next Apply overwrites, so copy it to
// keep it.
const std::string& Input::InputString() { return State().textThisFrame; }
bool Input::HasFocus() { return State().hasFocus; }
bool Input::FocusChangedThisFrame() { return State().focusChangedThisFrame; }
int Input::ScreenWidth() { return State().screenWidth; }
int Input::ScreenHeight() { return State().screenHeight; }

}  // namespace engine
