/*
 * Makes MapController available to the component registry under the name "MapController".
 */
#include "race/RaceComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "race/MapController.h"

void RegisterRaceComponents() { engine::ComponentRegistry::Register<MapController>("MapController"); }
