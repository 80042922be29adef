#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/render/MaterialSlot.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

// A bike's interchangeable paint schemes: each skin assigns whole material lists to the bike's
// renderers. Skin 0 is the player's.
class MountSkin {
 public:
  struct RendererData {
    int m_rendererIndex = 0;                        // into m_renderer
    std::vector<engine::MaterialSlot> m_materials;  // the renderer's complete new material list
    void Describe(engine::FieldVisitor& v);
  };
  struct SkinData {
    engine::Color m_uiColor{1.0f, 0.0f, 0.0f, 1.0f};  // the rider's name on the match and result screens
    std::vector<RendererData> m_renderers;
    void Describe(engine::FieldVisitor& v);
  };

  void ToIndex(int index);
  void ToPlayerSkin();
  // A skin other than the player's, drawn by a generator seeded from the clock on each call.
  void ToNpcRandomIndex();

  const std::vector<SkinData>& Skins() const { return m_skins; }
  const std::vector<engine::Ref<engine::MeshRenderer>>& Renderers() const { return m_renderer; }

  void Describe(engine::FieldVisitor& v);

 private:
  engine::Ref<engine::GameObject> m_target;  // carried; nothing reads it
  std::vector<engine::Ref<engine::MeshRenderer>> m_renderer;
  std::vector<SkinData> m_skins;
};
