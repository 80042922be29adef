#pragma once

#include "engine/assets/DataAsset.h"
#include "engine/core/Color.h"

namespace engine {

// A surface look; for now only a colour. Loads as a data asset ({"m_color": [r, g, b, a]}) or is
// made in code.
class Material : public DataAsset {
 public:
  Material() = default;
  explicit Material(Color color) : m_color(color) {}

  Color GetColor() const { return m_color; }
  void SetColor(Color color) { m_color = color; }

  void Describe(FieldVisitor& v) override { v("m_color", m_color); }
  static const AssetType& StaticAssetType() { return DataAssetType<Material>("Material"); }

 private:
  Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
