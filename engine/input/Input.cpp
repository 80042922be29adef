#include "engine/input/Input.h"

#include "engine/app/Engine.h"
#include "engine/platform/FrameInput.h"

namespace engine {

void InputState::Apply(const FrameInput& frame) {
  pointerPressedThisFrame = false;
  pointerReleasedThisFrame = false;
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
  keysPressedThisFrame.clear();
  keysReleasedThisFrame.clear();
  for (const auto& event : frame.keyEvents) {
    if (event.pressed) {
      keysPressedThisFrame.insert(event.key);
      keysHeld.insert(event.key);
    } else {
      keysReleasedThisFrame.insert(event.key);
      keysHeld.erase(event.key);
    }
  }
  textThisFrame = frame.text;
  screenWidth = frame.screenWidth;
  screenHeight = frame.screenHeight;
}

namespace {
const InputState& State() { return Engine::Current().GetInput(); }
}  // namespace

bool Input::GetMouseButtonDown(int button) { return button == 0 && State().pointerPressedThisFrame; }
bool Input::GetMouseButton(int button) { return button == 0 && State().pointerHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().pointerReleasedThisFrame; }
glm::vec3 Input::MousePosition() { return glm::vec3(State().pointerPosition, 0.0f); }
bool Input::GetKey(KeyCode key) { return State().keysHeld.count(key) > 0; }
bool Input::GetKeyDown(KeyCode key) { return State().keysPressedThisFrame.count(key) > 0; }
bool Input::GetKeyUp(KeyCode key) { return State().keysReleasedThisFrame.count(key) > 0; }
const std::string& Input::InputString() { return State().textThisFrame; }
int Input::ScreenWidth() { return State().screenWidth; }
int Input::ScreenHeight() { return State().screenHeight; }

}  // namespace engine
