/*
 * Asks for the current node on each call, so the label follows the controller.
 */
#include "behaviour/BehaviorTest.h"

#include "engine/ui/GuiLayout.h"

void BehaviorTest::OnGUI() {
  if (const IBehaviorNode* node = m_controller.GetCurrentNode()) engine::GuiLayout::Label(node->ToString(), kLabelFontSize);
}
