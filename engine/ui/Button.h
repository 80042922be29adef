#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

// Clicked by a press and a release of the primary pointer both on it (see UiInput): its own
// rectangle, or any raycast target below it in the hierarchy, such as its image or label.
// A button that is not interactable still takes taps (so nothing below it gets them) but does
// not click.
//
// JSON fields: "interactable" (default true).
class Button final : public Component {
 public:
  void Describe(FieldVisitor& v) override;

  Event<>& OnClick() { return m_onClick; }
  bool Interactable() const { return m_interactable; }
  void SetInteractable(bool interactable) { m_interactable = interactable; }
  // Clicks from code as a tap would: nothing unless active, enabled and interactable.
  void Click();

 private:
  Event<> m_onClick;
  bool m_interactable = true;
};

}  // namespace engine
