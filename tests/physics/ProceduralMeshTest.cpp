/*
 * Checks meshes built in code from three sides: their geometry, the sharing of one mesh among
 * several users, and their use by renderers and colliders. Geometry is judged from the triangles
 * themselves, with enclosed volume, bounds and winding held against closed formulas. The sharing
 * tests compare pointers rather than contents, and a weak pointer shows whether a mesh goes with
 * its last user. The template tests write small JSON files, load and instantiate them, and then
 * question the placed objects, so that loading, cloning and querying are exercised together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/geometry/MeshShape.h"
#include "engine/geometry/ProceduralMesh.h"
#include "engine/geometry/ProceduralMeshCache.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "tests/physics/PhysicsTestScene.h"

namespace {

using engine::Mesh;
using engine::ProceduralMesh;

// Volume enclosed by the triangles, positive when they all face outward (divergence theorem).
float SignedVolume(const Mesh& mesh) {
  // Each triangle spans a tetrahedron with the origin, of signed volume a · (b × c) / 6. The parts
  // outside the mesh cancel only when the surface is closed, so a hole or a flipped face normally
  // shifts the sum. It is kept in double to limit rounding over many small terms.
  double volume = 0.0;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const glm::vec3& a = mesh.positions[mesh.indices[t]];
    const glm::vec3& b = mesh.positions[mesh.indices[t + 1]];
    const glm::vec3& c = mesh.positions[mesh.indices[t + 2]];
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return static_cast<float>(volume);
}

TEST(ProceduralMeshTest, ShapesAreClosedWoundOutwardAndOfTheirSize) {
  // About 3.061. The cylinder's row multiplies it by 0.25 for radius 0.5 and by height 2, so it
  // expects about 1.531 and not the round cylinder's 1.571.
  const float ring = 0.5f * 16 * std::sin(glm::two_pi<float>() / 16);  // area of a 16-gon of radius 1
  const float pi = glm::pi<float>();
  struct Case {
    const char* name;
    Mesh mesh;
    float volume;
    // A share of the volume, not an absolute error. The capsule's formula gives about 2.094 (a
    // cylinder 2 long and a ball of radius 0.5), and 0.12 accepts anything down to about 1.843.
    float tolerance;
    glm::vec3 size;
  } cases[] = {
      {"box", ProceduralMesh::Box(glm::vec3(1, 2, 3)), 6.0f, 1e-4f, glm::vec3(1, 2, 3)},
      {"wedge", ProceduralMesh::Wedge(glm::vec3(2, 1, 4)), 4.0f, 1e-4f, glm::vec3(2, 1, 4)},
      {"cylinder", ProceduralMesh::Cylinder(0.5f, 2.0f, 16), ring * 0.25f * 2.0f, 1e-4f, glm::vec3(1, 2, 1)},
      // A capsule of 16 sides is a little smaller than the round one.
      {"capsule", ProceduralMesh::Capsule(0.5f, 3.0f, 16), pi * 0.25f * 2.0f + 4.0f / 3.0f * pi * 0.125f, 0.12f,
       glm::vec3(1, 3, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SignedVolume(c.mesh), c.volume, c.tolerance * c.volume) << c.name;
    const engine::Bounds bounds = c.mesh.LocalBounds();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(bounds.Size()[axis], c.size[axis], 1e-4f) << c.name << " axis " << axis;
      EXPECT_NEAR(bounds.Center()[axis], 0.0f, 1e-4f) << c.name << " axis " << axis;
    }
    // The loop below reads normals by position index, so a mismatch in length has to stop the test
    // here.
    ASSERT_EQ(c.mesh.normals.size(), c.mesh.positions.size()) << c.name;
    for (std::size_t t = 0; t + 2 < c.mesh.indices.size(); t += 3) {
      // The cross product of two edges points to the side the winding faces. It only has to lie on
      // the same side as the stored normal, because a vertex normal on a round surface need not
      // equal that of the flat triangle.
      const glm::vec3 a = c.mesh.positions[c.mesh.indices[t]];
      const glm::vec3 face = glm::cross(c.mesh.positions[c.mesh.indices[t + 1]] - a, c.mesh.positions[c.mesh.indices[t + 2]] - a);
      // A triangle with two corners in one place has a zero cross product and would fail the
      // strict comparison below, whatever its winding.
      if (glm::length(face) < 1e-7f) continue;  // the capsule's poles
      EXPECT_GT(glm::dot(face, c.mesh.normals[c.mesh.indices[t]]), 0.0f) << c.name << " triangle " << t / 3;
    }
  }
  // A plane encloses no volume, so it is kept out of the table of closed shapes.
  const Mesh plane = ProceduralMesh::Plane(glm::vec3(4, 0, 2));
  EXPECT_EQ(plane.TriangleCount(), 2u);
  EXPECT_NEAR(plane.LocalBounds().Size().x, 4.0f, 1e-6f);
  EXPECT_EQ(ProceduralMesh::ByName("Dodecahedron", glm::vec3(1)), nullptr);
}

class SceneMeshTest : public PhysicsTest {};

TEST_F(SceneMeshTest, ARenderersBoundsBoxTheTransformedMesh) {
  engine::GameObject* object = engine::GameObject::Create("Crate");
  object->GetTransform().SetPosition(glm::vec3(10, 0, 0));
  object->GetTransform().SetEulerAngles(glm::vec3(0, 45, 0));
  object->GetTransform().SetLocalScale(glm::vec3(2, 1, 2));
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  renderer->SetMesh(std::make_shared<Mesh>(ProceduralMesh::Box(glm::vec3(1))));
  const engine::Bounds bounds = renderer->GetBounds();
  // Seen from above, the corners reach half the square's diagonal from its centre, so x runs from
  // about 8.586 to 11.414. The height is untouched by a turn about y.
  const float half = std::sqrt(2.0f);  // a 2 by 2 square turned by 45 degrees
  EXPECT_NEAR(bounds.min.x, 10.0f - half, 1e-4f);
  EXPECT_NEAR(bounds.max.x, 10.0f + half, 1e-4f);
  EXPECT_NEAR(bounds.min.z, -half, 1e-4f);
  EXPECT_NEAR(bounds.Size().y, 1.0f, 1e-4f);

  renderer->SetMaterials({engine::MaterialSlot::FromColor(engine::Color{1, 0, 0, 1})});
  EXPECT_EQ(renderer->GetColor(0), (engine::Color{1, 0, 0, 1}));
  // Only slot 0 was filled; an index past the slots answers opaque white.
  EXPECT_EQ(renderer->GetColor(3), (engine::Color{1, 1, 1, 1}));
}

TEST_F(SceneMeshTest, ShapesOfTheSameParametersShareOneMeshWhileItIsUsed) {
  const engine::MeshShape box{"Box", glm::vec3(1, 2, 3)};
  std::shared_ptr<const Mesh> first = box.Build();
  ASSERT_TRUE(first);
  // The pointers can be equal because `first` keeps the mesh in use between the two calls.
  EXPECT_EQ(box.Build(), first);
  // The rows differ from the box in size or shape, and the last two differ from each other in
  // segments alone.
  const engine::MeshShape others[] = {{"Box", glm::vec3(1, 2, 4)}, {"Wedge", glm::vec3(1, 2, 3)},
                                      {"Cylinder", glm::vec3(1, 2, 3), 16}, {"Cylinder", glm::vec3(1, 2, 3), 8}};
  std::vector<std::shared_ptr<const Mesh>> built;
  for (const engine::MeshShape& other : others) {
    built.push_back(other.Build());
    EXPECT_NE(built.back(), first) << other.m_shape;
  }
  EXPECT_NE(built[2], built[3]) << "the segment count makes another mesh";
  // A width of 1 and a height of 2 correspond to radius 0.5 and height 2. Only vertex counts are
  // compared, which shows that the 8 segments reached the builder.
  EXPECT_EQ(built[3]->positions.size(), ProceduralMesh::Cylinder(0.5f, 2.0f, 8).positions.size());
  EXPECT_EQ((engine::MeshShape{"Dodecahedron", glm::vec3(1)}.Build()), nullptr);

  // Clones of a template's renderer take the one mesh, and it goes with its last user.
  WriteFile("Prefab/Crate.json", R"({"name": "Crate", "components": [
    {"type": "MeshRenderer", "m_mesh": {"m_shape": "Box", "m_size": [0.7, 0.7, 0.7]}}]})");
  auto crate = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Crate");
  ASSERT_TRUE(crate);
  engine::GameObject* a = engine::GameObject::Instantiate(crate->Root(), glm::vec3(0), glm::quat(1, 0, 0, 0));
  engine::GameObject* b = engine::GameObject::Instantiate(crate->Root(), glm::vec3(2, 0, 0), glm::quat(1, 0, 0, 0));
  // A weak pointer, so that the test itself does not keep the mesh alive and spoil the last check.
  std::weak_ptr<const Mesh> shared = a->GetComponent<engine::MeshRenderer>()->GetMesh();
  EXPECT_EQ(b->GetComponent<engine::MeshRenderer>()->GetMesh(), shared.lock());
  // The mesh is shared but the bounds follow each clone's own transform.
  EXPECT_NEAR(b->GetComponent<engine::MeshRenderer>()->GetBounds().Center().x, 2.0f, 1e-5f);
  // Both clones and the template handle are let go before the unload, since any of them could
  // still hold the mesh.
  engine::GameObject::DestroyImmediate(a);
  engine::GameObject::DestroyImmediate(b);
  crate.reset();
  engine::Resources::UnloadUnusedAssets();
  EXPECT_TRUE(shared.expired()) << "the cache holds no mesh alive by itself";
}

// A box, wedge, cylinder or plane of any size is its unit shape stretched along the axes, so a
// drawer can draw the unit one for all of them; the normals are the unit's carried through the
// stretch. A capsule's caps stay round, and a flat or mirrored size is no stretch.
TEST_F(SceneMeshTest, StretchedShapesAreTheirUnitShapeScaled) {
  struct Case {
    const char* shape;
    glm::vec3 size;
    // The cylinder's z follows its x, so the given depth of 3 is ignored. The plane's y is 1 and
    // not 0, which keeps the division of the normals below finite. The unit box has no other mesh
    // to refer to.
    glm::vec3 scale;  // zero: not a stretch of the unit shape
  } cases[] = {
      {"Box", {1, 2, 3}, {1, 2, 3}},      {"Wedge", {2, 1, 4}, {2, 1, 4}},
      {"Cylinder", {1, 2, 3}, {1, 2, 1}}, {"Plane", {4, 0, 2}, {4, 1, 2}},
      {"Box", {1, 1, 1}, {0, 0, 0}},      {"Capsule", {1, 3, 1}, {0, 0, 0}},
      {"Box", {0, 2, 3}, {0, 0, 0}},      {"Box", {-1, 2, 3}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.size.x));
    const std::shared_ptr<const Mesh> mesh = engine::ProceduralMeshCache::Get(c.shape, c.size, 12);
    ASSERT_TRUE(mesh);
    if (c.scale == glm::vec3(0.0f)) {
      EXPECT_EQ(mesh->scaledFrom, nullptr);
      continue;
    }
    ASSERT_TRUE(mesh->scaledFrom);
    // This must be the very mesh the cache hands out for size 1 with the same 12 segments, not an
    // equal copy.
    EXPECT_EQ(mesh->scaledFrom, engine::ProceduralMeshCache::Get(c.shape, glm::vec3(1.0f), 12));
    EXPECT_EQ(mesh->scale, c.scale);
    const Mesh& unit = *mesh->scaledFrom;
    ASSERT_EQ(unit.positions.size(), mesh->positions.size());
    EXPECT_EQ(unit.indices, mesh->indices);
    for (std::size_t i = 0; i < unit.positions.size(); ++i) {
      const glm::vec3 position = unit.positions[i] * c.scale;
      // Normals are divided by the scale where positions are multiplied. Under a stretch of (2, 1,
      // 4), the normal direction (0, 1, 1) becomes (0, 1, 0.25), still square to the slope (0, 1,
      // -4); multiplying would tilt it off.
      const glm::vec3 normal = glm::normalize(unit.normals[i] / c.scale);
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mesh->positions[i][axis], position[axis], 1e-5f) << "vertex " << i;
        EXPECT_NEAR(mesh->normals[i][axis], normal[axis], 1e-5f) << "vertex " << i;
      }
    }
  }
}

// From each of the 27 regions around a box (below, within or above its span on each axis), its
// variant holds exactly the faces that face a camera there; from inside, every face.
TEST(ProceduralMeshTest, ABoxsFacingVariantsHoldTheFacesSeenFromEachRegion) {
  const std::shared_ptr<const Mesh> box = engine::ProceduralMeshCache::Get("Box", glm::vec3(1.0f), 16);
  ASSERT_TRUE(box);
  ASSERT_EQ(box->facing.size(), 27u);
  // Strictly in front of the triangle's plane: an eye lying in the plane sees it edge-on and does
  // not count.
  auto facesEye = [](const Mesh& mesh, std::size_t t, const glm::vec3& eye) {
    const glm::vec3& a = mesh.positions[mesh.indices[t]];
    const glm::vec3 normal = glm::cross(mesh.positions[mesh.indices[t + 1]] - a, mesh.positions[mesh.indices[t + 2]] - a);
    return glm::dot(normal, eye - a) > 0.0f;
  };
  for (int region = 0; region < 27; ++region) {
    SCOPED_TRACE(region);
    // The region number is read in base 3 with x as the lowest digit, each digit giving -2, 0 or
    // 2. Region 5 has digits 2, 1, 0, so the eye is at (2, 0, -2), beyond the box's span of -0.5
    // to 0.5 on x and z.
    const glm::vec3 eye(-2.0f + 2.0f * static_cast<float>(region % 3), -2.0f + 2.0f * static_cast<float>(region / 3 % 3),
                        -2.0f + 2.0f * static_cast<float>(region / 9));
    const Mesh& variant = *box->facing[static_cast<std::size_t>(region)];
    // Region 13 is 1 + 3 + 9, the eye at the centre. No outward face points at it, so the count
    // below would be zero although the variant holds all of them.
    if (region == 13) {
      EXPECT_EQ(variant.TriangleCount(), box->TriangleCount());
      continue;
    }
    std::size_t seen = 0;
    for (std::size_t t = 0; t < box->indices.size(); t += 3) seen += facesEye(*box, t, eye) ? 1 : 0;
    // Equal counts rule out missing faces, and the loop after it rules out wrong ones; neither
    // check is enough alone.
    EXPECT_EQ(variant.TriangleCount(), seen);
    for (std::size_t t = 0; t < variant.indices.size(); t += 3) EXPECT_TRUE(facesEye(variant, t, eye)) << "triangle " << t / 3;
  }
}

TEST_F(SceneMeshTest, AMeshColliderTakesTheRenderersMeshFromATemplate) {
  // The collider entry names no mesh of its own, so a hit further down shows that it took the
  // renderer's. The colour is given without alpha, which is expected to come out as 1.
  WriteFile("Prefab/Board.json", R"({"name": "Board", "layer": 9, "components": [
    {"type": "MeshRenderer", "m_mesh": {"m_shape": "Wedge", "m_size": [2, 1, 4]},
     "m_materials": [{"m_color": [0.2, 0.4, 0.6]}]},
    {"type": "MeshCollider"}]})");
  auto board = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Board");
  ASSERT_TRUE(board);
  engine::GameObject* placed =
      engine::GameObject::Instantiate(board->Root(), glm::vec3(0, 0.5f, 0), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(placed->GetComponent<engine::MeshRenderer>()->GetColor(0), (engine::Color{0.2f, 0.4f, 0.6f, 1.0f}));
  engine::RaycastHit hit;
  // The mask selects layer 9 alone, the one the template sets. Lifted by 0.5, the wedge spans y
  // from 0 to 1, so its slope stands at 0.5 over the centre.
  ASSERT_TRUE(engine::Physics::Raycast(glm::vec3(0, 5, 0), glm::vec3(0, -1, 0), 10.0f, 1 << 9, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f) << "half way up the slope";
  EXPECT_EQ(hit.collider, placed->GetComponent<engine::MeshCollider>());
}

}  // namespace
