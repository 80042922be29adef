#pragma once

#include <memory>
#include <string>

#include "engine/assets/AssetRef.h"
#include "engine/core/Color.h"
#include "engine/render/Material.h"

namespace engine {

class FieldVisitor;

// One entry of a renderer's material list: a material asset, or an inline colour when no asset
// is named. In JSON: {"m_material": "Materials/BikeRed"} or {"m_color": [1, 0, 0, 1]}.
struct MaterialSlot {
  AssetRef<Material> m_material;
  Color m_color{1.0f, 1.0f, 1.0f, 1.0f};

  static MaterialSlot FromColor(Color color) {
    MaterialSlot slot;
    slot.m_color = color;
    return slot;
  }
  static MaterialSlot FromAsset(std::shared_ptr<Material> material) {
    MaterialSlot slot;
    slot.m_material = AssetRef<Material>(std::move(material));
    return slot;
  }

  Color GetColor() const { return m_material ? m_material->GetColor() : m_color; }
  bool operator==(const MaterialSlot& other) const {
    return m_material.GetAsset() == other.m_material.GetAsset() && (m_material || m_color == other.m_color);
  }

  void Describe(FieldVisitor& v);
};

}  // namespace engine
