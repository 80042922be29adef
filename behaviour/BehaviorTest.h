#pragma once

#include "behaviour/BehaviorController.h"
#include "engine/scene/Component.h"

// Runs one behaviour controller every frame and shows the current node's class name as a label
// of the immediate-mode GUI (font size 30). The graph is built by someone else (see
// BehaviorDemoGraph); until then the controller has no current node, and the component neither
// steps nor draws anything.
class BehaviorTest final : public engine::Component {
 public:
  static constexpr int kLabelFontSize = 30;

  void Start() override { m_controller.Initialize(); }
  void Update() override { m_controller.Update(); }
  void OnGUI() override;

  BehaviorController& GetController() { return m_controller; }

 private:
  BehaviorController m_controller;
};
