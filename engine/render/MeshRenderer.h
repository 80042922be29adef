#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/geometry/Bounds.h"
#include "engine/geometry/Mesh.h"
#include "engine/geometry/MeshShape.h"
#include "engine/geometry/MeshSource.h"
#include "engine/core/RegistrationList.h"
#include "engine/render/DrawRecord.h"
#include "engine/render/MaterialSlot.h"
#include "engine/scene/Component.h"

namespace engine {

// Draws a mesh with a list of materials (one per part of the mesh; for now a mesh is one part and
// takes the first). Data only: the renderer reads it after the frame's logic.
class MeshRenderer : public Component, public MeshSource {
 public:
  // The mesh: one set in code, else the one built from the designer's m_mesh; nullptr when none.
  const std::shared_ptr<const Mesh>& GetMesh() const override;
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  const MeshShape& GetMeshShape() const { return m_mesh; }

  Bounds GetLocalBounds() const;
  // World-space box around the transformed mesh (a point at the object's position without one).
  Bounds GetBounds() const;

  const std::vector<MaterialSlot>& GetMaterials() const { return m_materials; }
  // Replaces the whole list, as a skin change does.
  void SetMaterials(std::vector<MaterialSlot> materials) { m_materials = std::move(materials); }
  // The colour of material `index`; white when the list is shorter.
  Color GetColor(std::size_t index = 0) const;

  // The scene drawer's record of this renderer; not a designer field, so a clone starts afresh.
  DrawRecord& GetDrawRecord() const { return m_drawRecord; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 private:
  MeshShape m_mesh;
  std::vector<MaterialSlot> m_materials;
  mutable std::shared_ptr<const Mesh> m_builtMesh;
  mutable bool m_meshBuilt = false;
  mutable Bounds m_localBounds;  // of m_builtMesh once asked: a track sizes its pieces by them
  mutable bool m_boundsKnown = false;
  RegistrationList<MeshRenderer>::Slot m_drawSlot;  // in the engine's draw lists while enabled
  mutable DrawRecord m_drawRecord;
};

}  // namespace engine
