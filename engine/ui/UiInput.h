#pragma once

#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"

namespace engine {

class Button;
class GameObject;
class InputField;
class UiRoot;
class World;

// Routes the primary pointer and the keyboard to the widgets of every UiRoot, once per frame in
// the input phase (before any Update), from whatever filled the frame's input: the window or
// a script, alike.
//
// - A press over a widget picks the topmost raycast target under it: the root with the higher
//   sort order first, then later siblings and children over earlier ones. Targets are objects
//   with an enabled Button or InputField, or an enabled Image or Text marked raycastTarget;
//   inactive objects and disabled components are never hit. The receiver is the nearest
//   Button or InputField at or above the target in its root. A target without a receiver
//   swallows the tap (a panel over a button keeps it from being clicked).
// - A release whose receiver is the button that received the press clicks it (Button::Click).
//   Press and release in one frame count as a tap at the frame's last pointer position.
// - A press on an interactable input field focuses it; a press anywhere else unfocuses.
// - The focused field gets the frame's typed text (Input::InputString) and then Backspace;
//   Left and Right move its caret; Return unfocuses it.
class UiInput {
 public:
  struct Hit {
    GameObject* target = nullptr;   // topmost raycast target under the point
    UiRoot* root = nullptr;         // the canvas it lies on
    Button* button = nullptr;       // the receiver, if a button
    InputField* field = nullptr;    // the receiver, if an input field
  };

  // The topmost target under a point in screen pixels (bottom-left origin) over all roots.
  static Hit HitTest(World& world, const glm::vec2& screenPoint, int screenWidth, int screenHeight);

  // One frame's routing, reading the current engine's Input.
  void Poll();

  // A frame service for Engine::AddFrameService that owns its router.
  static std::function<void()> FrameService();

 private:
  Ref<Button> m_pressedButton;
  std::vector<UiRoot*> m_roots;
};

}  // namespace engine
