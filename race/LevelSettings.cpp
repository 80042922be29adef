/*
 * Hands each track setting to the field visitor under the name of its member, so changing a string
 * here changes the key that the setting is visited under.
 */
#include "race/LevelSettings.h"

void LevelSettings::Describe(engine::FieldVisitor& v) {
  v("StartBackgroundItem", StartBackgroundItem);
  v("EndBackgroundItem", EndBackgroundItem);
  v("EndPathItem", EndPathItem);
  v("NormalPathItemList", NormalPathItemList);
  v("ObstaclePathItemList", ObstaclePathItemList);
  v("PathItemRandomProbability", PathItemRandomProbability);
  v("PathItemMinInterval", PathItemMinInterval);
  v("PathItemMaxInterval", PathItemMaxInterval);
  v("PathWidth", PathWidth);
  v("BackgroundMapItemList", BackgroundMapItemList);
  v("MaxMapItemCount", MaxMapItemCount);
}
