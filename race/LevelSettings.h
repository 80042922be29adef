#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/ObjectTemplate.h"

// A track's designer settings: the piece templates the generator clones and how it spaces them.
// Loaded from "Levels/NAME.json".
class LevelSettings : public engine::DataAsset {
 public:
  using PieceTemplate = engine::AssetRef<engine::ObjectTemplate>;

  // Scenery at the start; its depth is where the track begins.
  PieceTemplate StartBackgroundItem;
  // Scenery placed where the track ends.
  PieceTemplate EndBackgroundItem;
  // Placed twice: at the origin and, offset by its own position, at the end scenery.
  PieceTemplate EndPathItem;
  std::vector<PieceTemplate> NormalPathItemList;
  std::vector<PieceTemplate> ObstaclePathItemList;
  // Chance, 0..1, that a path piece is drawn from the ordinary list.
  float PathItemRandomProbability = 0.8f;
  // Gap between neighbouring path pieces along z, in world units.
  float PathItemMinInterval = 3.0f;
  float PathItemMaxInterval = 5.0f;
  // Usable width of the track along x, in world units.
  float PathWidth = 7.75f;
  std::vector<PieceTemplate> BackgroundMapItemList;
  // Background pieces per track; their summed depth is the track's length.
  std::int32_t MaxMapItemCount = 15;

  void Describe(engine::FieldVisitor& v) override;
  static const engine::AssetType& StaticAssetType() { return engine::DataAssetType<LevelSettings>("LevelSettings"); }
};
