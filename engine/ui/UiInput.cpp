/*
 * Turns one frame's pointer and keyboard state into clicks, focus changes and text edits. Poll
 * hit-tests on press and again on release, keeps the pressed button between frames, and then feeds
 * the keys to the focused field. The hit test visits widgets in drawing order, keeps the last one
 * containing the point, and climbs from there to the receiver. HitTest runs the same search with a
 * list of its own.
 */
#include "engine/ui/UiInput.h"

#include <memory>

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRoot.h"

namespace engine {
namespace {

bool IsRaycastTarget(const GameObject& object) {
  for (const auto& component : object.Components()) {
    if (!component->IsEnabled()) continue;
    const Component* c = component.get();
    if (dynamic_cast<const Button*>(c) || dynamic_cast<const InputField*>(c)) return true;
    if (auto* image = dynamic_cast<const Image*>(c); image && image->RaycastTarget()) return true;
    if (auto* text = dynamic_cast<const Text*>(c); text && text->RaycastTarget()) return true;
  }
  return false;
}

// Looks past disabled components, so a disabled T does not hide an enabled one on the same object;
// null when there is none.
template <class T>
T* EnabledOn(const GameObject& object) {
  for (T* component : object.GetComponents<T>())
    if (component->IsEnabled()) return component;
  return nullptr;
}

UiInput::Hit HitIn(std::vector<UiRoot*>& roots, World& world, const glm::vec2& screenPoint, int screenWidth,
                   int screenHeight) {
  UiRoot::CollectInDrawOrder(world, roots);
  UiInput::Hit hit;
  // The last target in drawing order is the one on top.
  for (UiRoot* root : roots) {
    // Placements are in the canvas's reference pixels, and each root has its own scale: at 1.5,
    // screen x 300 becomes 200.
    const glm::vec2 canvasPoint = screenPoint / root->ScaleFactor(screenWidth, screenHeight);
    root->ForEachWidget(screenWidth, screenHeight, [&](GameObject& object, const UiPlacement& placement) {
      if (IsRaycastTarget(object) && placement.Contains(canvasPoint)) {
        hit.target = &object;
        hit.root = root;
      }
    });
  }
  if (!hit.target) return hit;
  const GameObject* top = &hit.root->GetGameObject();
  for (const GameObject* object = hit.target; object && object != top; object = object->GetParent()) {
    // The button is asked first, so it wins on an object with both, and at most one receiver is
    // set. With neither found, the target stays set on its own.
    if ((hit.button = EnabledOn<Button>(*object))) break;
    if ((hit.field = EnabledOn<InputField>(*object))) break;
  }
  return hit;
}

}  // namespace

UiInput::Hit UiInput::HitTest(World& world, const glm::vec2& screenPoint, int screenWidth, int screenHeight) {
  std::vector<UiRoot*> roots;
  return HitIn(roots, world, screenPoint, screenWidth, screenHeight);
}

void UiInput::Poll() {
  World& world = World::Current();
  // A click or value-changed listener may destroy its widget at once (a screen closing itself):
  // that waits until the routing is done with the button or field it is still inside.
  World::HookScope scope(world);
  const int width = Input::ScreenWidth();
  const int height = Input::ScreenHeight();
  const glm::vec2 point(Input::MousePosition());

  if (Input::GetMouseButtonDown(0)) {
    const Hit hit = HitIn(m_roots, world, point, width, height);
    // Replaced on every press, with null when no button was hit, so an earlier press cannot lead
    // to a click later.
    m_pressedButton = hit.button;
    if (InputField* focused = InputField::Focused(); focused && focused != hit.field) focused->SetFocused(false);
    if (hit.field) hit.field->SetFocused(true);
  }
  if (Input::GetMouseButtonUp(0)) {
    Button* pressed = m_pressedButton.Get();
    m_pressedButton = nullptr;
    // The test is repeated at the release point, so pressing one button and sliding to another
    // clicks neither.
    if (pressed && HitIn(m_roots, world, point, width, height).button == pressed) pressed->Click();
  }

  // Each step looks the field up again: a listener of the last one may have moved the focus or
  // destroyed the field.
  if (InputField* field = InputField::Focused(); field && !Input::InputString().empty())
    field->AppendTyped(Input::InputString());
  if (InputField* field = InputField::Focused(); field && Input::GetKeyDown(KeyCode::Backspace)) field->Backspace();
  if (InputField* field = InputField::Focused()) {
    // The caret is unsigned, so a step left from 0 would wrap round to a huge position.
    if (Input::GetKeyDown(KeyCode::LeftArrow) && field->CaretPosition() > 0)
      field->SetCaretPosition(field->CaretPosition() - 1);
    if (Input::GetKeyDown(KeyCode::RightArrow)) field->SetCaretPosition(field->CaretPosition() + 1);
    if (Input::GetKeyDown(KeyCode::Return)) field->SetFocused(false);
  }
  // Drops the raw root pointers, which could dangle by the next frame, while the vector keeps its
  // capacity for the next hit test.
  m_roots.clear();
}

std::function<void()> UiInput::FrameService() {
  // std::function must be copyable; through the shared pointer all copies use one router, so the
  // pressed button survives from the press to the release.
  return [router = std::make_shared<UiInput>()] { router->Poll(); };
}

}  // namespace engine
