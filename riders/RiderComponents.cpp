/*
 * Ties the BikeMount class to the string "BikeMount" in the component registry.
 */
#include "riders/RiderComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "riders/BikeMount.h"

void RegisterRiderComponents() { engine::ComponentRegistry::Register<BikeMount>("BikeMount"); }
