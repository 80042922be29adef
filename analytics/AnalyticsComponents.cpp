/*
 * Puts the two analytics components into the engine's component registry, each under a string
 * equal to its class name.
 */
#include "analytics/AnalyticsComponents.h"

#include "analytics/BRDAnalyticsGUI.h"
#include "analytics/BRDAnalyticsManager.h"
#include "engine/scene/ComponentRegistry.h"

void RegisterAnalyticsComponents() {
  engine::ComponentRegistry::Register<BRDAnalyticsManager>("BRDAnalyticsManager");
  engine::ComponentRegistry::Register<BRDAnalyticsGUI>("BRDAnalyticsGUI");
}
