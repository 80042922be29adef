#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "engine/scene/Component.h"


// Starts the analytics bridge when its object is created. F4 in the window shows a small panel
// with what the bridge found.
class BRDAnalyticsGUI final : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

 private:
  // Designer field: the text widget the panel writes into (optional).
  engine::Ref<engine::Text> m_panelText;
  bool m_panelShown = false;
};
