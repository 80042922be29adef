/*
 * Repaints a bike by swapping material lists: ToIndex walks the chosen skin's entries, and each
 * entry names a renderer by its index and the list it gets. The player's and the computer riders'
 * choices both end in ToIndex, so its range checks cover them too.
 */
#include "riders/MountSkin.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/random/SystemRandom.h"
#include "engine/render/MeshRenderer.h"
#include "engine/serialize/FieldVisitor.h"

void MountSkin::RendererData::Describe(engine::FieldVisitor& v) {
  v("m_rendererIndex", m_rendererIndex);
  v("m_materials", m_materials);
}

void MountSkin::SkinData::Describe(engine::FieldVisitor& v) {
  v("m_uiColor", m_uiColor);
  v("m_renderers", m_renderers);
}

void MountSkin::Describe(engine::FieldVisitor& v) {
  v("m_target", m_target);
  v("m_renderer", m_renderer);
  v("m_skins", m_skins);
}

void MountSkin::ToIndex(int index) {
  // Out-of-range indices are a template fault; refuse them instead of reading past the lists.
  if (index < 0 || index >= static_cast<int>(m_skins.size())) {
    engine::Log::Error("MountSkin.ToIndex: no skin " + std::to_string(index));
    return;
  }
  // A renderer that the skin does not list keeps its present materials, so a full change of skin
  // needs entries for the same renderers in each.
  for (const RendererData& data : m_skins[index].m_renderers) {
    if (data.m_rendererIndex < 0 || data.m_rendererIndex >= static_cast<int>(m_renderer.size())) {
      engine::Log::Error("MountSkin.ToIndex: no renderer " + std::to_string(data.m_rendererIndex));
      // One bad entry costs only itself; the entries after it still apply.
      continue;
    }
    if (engine::MeshRenderer* renderer = m_renderer[data.m_rendererIndex].Get()) renderer->SetMaterials(data.m_materials);
  }
}

void MountSkin::ToPlayerSkin() { ToIndex(0); }

void MountSkin::ToNpcRandomIndex() {
  engine::SystemRandom random;
  ToIndex(random.Next(1, static_cast<int>(m_skins.size())));
}
