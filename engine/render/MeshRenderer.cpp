/*
 * Resolves the mesh on first request and caches it along with its local bounds. SetMesh replaces
 * the mesh and discards those bounds, so the next query measures the new one. Enabling and
 * disabling enter the renderer in the current draw lists and take it out through the same slot.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/log/Log.h"
#include "engine/render/DrawLists.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

const std::shared_ptr<const Mesh>& MeshRenderer::GetMesh() const {
  if (!m_meshBuilt) {
    // Set before building, so a shape that yields no mesh is tried once and not again on every
    // call.
    m_meshBuilt = true;
    if (!m_builtMesh) m_builtMesh = m_mesh.Build();
  }
  return m_builtMesh;
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> mesh) {
  m_builtMesh = std::move(mesh);
  // Marks even a null mesh as final, which keeps GetMesh from building m_mesh in its place.
  m_meshBuilt = true;
  m_boundsKnown = false;
}

Bounds MeshRenderer::GetLocalBounds() const {
  if (!m_boundsKnown) {
    const auto& mesh = GetMesh();
    m_localBounds = mesh ? mesh->LocalBounds() : Bounds{};
    m_boundsKnown = true;
  }
  return m_localBounds;
}

Bounds MeshRenderer::GetBounds() const { return GetLocalBounds().Transformed(GetTransform().LocalToWorldMatrix()); }

Color MeshRenderer::GetColor(std::size_t index) const {
  return index < m_materials.size() ? m_materials[index].GetColor() : Color{1.0f, 1.0f, 1.0f, 1.0f};
}

void MeshRenderer::Awake() {
  if (!m_mesh.IsEmpty() && !GetMesh())
    Log::Error("MeshRenderer on \"" + GetGameObject().GetName() + "\": unknown mesh shape \"" + m_mesh.m_shape + "\"");
}

void MeshRenderer::OnEnable() { DrawLists::Current().Renderers().Add(*this, m_drawSlot); }
void MeshRenderer::OnDisable() { DrawLists::Current().Renderers().Remove(m_drawSlot); }

void MeshRenderer::Describe(FieldVisitor& v) {
  v("m_mesh", m_mesh);
  v("m_materials", m_materials);
}

}  // namespace engine
