/*
 * Sends the same rays through Bullet's own `rayTest` and through `RayQuery` in one real collision
 * world, and compares the object met, the distance, the normal and the child index. The fixture
 * places named objects far apart along x, and one recording callback serves both queries, so their
 * answers can be compared field by field. Where Bullet is precise it is the reference; on round
 * shapes and near edges the expected values come from geometry instead. The remaining tests cover
 * the order of a compound's children, rays of no length, and the rule that a hit must beat the
 * closest one so far.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/RayQuery.h"

namespace {

using engine::RayQuery;

// The nearest hit, as the engine's own callback keeps it; the compound child from the shape info.
struct Nearest final : btCollisionWorld::RayResultCallback {
  // Kept in world space, whichever space the hit was reported in.
  btVector3 normal{0, 0, 0};
  // Stays -1 when nothing is hit or the hit carries no shape info. For a mesh, the same field
  // holds a triangle index.
  int child = -1;
  int calls = 0;

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    ++calls;
    // Lowering the limit makes the query pass over anything farther away. No comparison is made
    // here: the last hit reported is the one kept, so the caller must offer only hits that are
    // nearer than this fraction.
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    // A normal is a direction, so only the rotation applies to it, not the object's position.
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // The info belongs to the query and may be null, so the index is copied out during the call.
    child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return result.m_hitFraction;
  }
};

// Angles come in as x, y, z degrees, while `setEulerZYX` takes radians in the order z, y, x, hence
// the reversed arguments. The x turn acts first and the z turn last.
btTransform Pose(const btVector3& at, const btVector3& eulerDegrees = btVector3(0, 0, 0)) {
  btQuaternion rotation;
  const btScalar k = SIMD_PI / 180;
  rotation.setEulerZYX(eulerDegrees.z() * k, eulerDegrees.y() * k, eulerDegrees.x() * k);
  return btTransform(rotation, at);
}

// A real Bullet collision world with one object of each kind the race meets, spread along x so
// that each case's ray meets what it names.
class RayQueryTest : public ::testing::Test {
 protected:
  RayQueryTest() {
    // A road piece: the engine's boxes keep a margin of at most 0.04 inside their extents.
    auto road = std::make_unique<btBoxShape>(btVector3(1, 0.5f, 2));
    road->setMargin(0.04f);
    Add("road", std::move(road), Pose(btVector3(0, 0, 0)));
    // Bullet's default margin, turned every way.
    Add("turned", std::make_unique<btBoxShape>(btVector3(1, 0.5f, 2)), Pose(btVector3(10, 0, 0), btVector3(30, 45, 10)));
    // Local scaling, which the box's extents take in.
    auto scaled = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
    // The half extents become 2, 0.25 and 1.5, so the box covers x from 18 to 22 with its top at y
    // = 0.25.
    scaled->setLocalScaling(btVector3(2, 0.25f, 1.5f));
    Add("scaled", std::move(scaled), Pose(btVector3(20, 0, 0)));
    // A thin board with a thinner margin.
    auto board = std::make_unique<btBoxShape>(btVector3(1, 0.01f, 1));
    // Half of the board's half thickness of 0.01. Bullet takes the margin out of the extents, so
    // it has to stay below the thinnest of them.
    board->setMargin(0.005f);
    Add("board", std::move(board), Pose(btVector3(25, 0, 0), btVector3(0, 0, 20)));

    // A loose part: a compound of two boxes, the second offset and turned, and a capsule.
    auto compound = std::make_unique<btCompoundShape>(true, 3);
    auto first = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    auto second = std::make_unique<btBoxShape>(btVector3(0.3f, 0.3f, 0.3f));
    auto third = std::make_unique<btCapsuleShape>(0.2f, 0.6f);
    // The compound stores plain pointers and does not own its children. The order of these calls
    // sets the child indices 0, 1 and 2 that the tests expect.
    compound->addChildShape(Pose(btVector3(0, 0, 0)), first.get());
    compound->addChildShape(Pose(btVector3(0, 0, 2), btVector3(0, 45, 0)), second.get());
    compound->addChildShape(Pose(btVector3(0, 0, -2)), third.get());
    // Moving the owners into the fixture leaves the shapes' addresses unchanged, so the compound's
    // pointers stay good.
    children.push_back(std::move(first));
    children.push_back(std::move(second));
    children.push_back(std::move(third));
    // A quarter turn about y carries local z onto world x: the turned box ends up around x = 32
    // and the capsule around x = 28, on either side of the first box at 30.
    Add("compound", std::move(compound), Pose(btVector3(30, 0, 0), btVector3(0, 90, 0)));

    // A rider's body: a capsule 2 high, 0.5 in radius, standing; one lying along z; a ball.
    Add("rider", std::make_unique<btCapsuleShape>(0.5f, 1.0f), Pose(btVector3(40, 1, 0)));
    // The turn is about the capsule's own axis, so it still lies along z, reaching 1.3 each way
    // with its caps.
    Add("lying", std::make_unique<btCapsuleShapeZ>(0.3f, 2.0f), Pose(btVector3(50, 0, 0), btVector3(0, 0, 30)));
    Add("ball", std::make_unique<btSphereShape>(0.75f), Pose(btVector3(60, 0, 0)));

    // A ramp mesh, which keeps Bullet's own test.
    mesh.addTriangle(btVector3(-1, 0, -2), btVector3(1, 0, -2), btVector3(1, 1, 2));
    mesh.addTriangle(btVector3(-1, 0, -2), btVector3(1, 1, 2), btVector3(-1, 1, 2));
    // The shape builds its tree in the constructor and keeps a pointer to `mesh`, so the triangles
    // are added first and the mesh has to outlive it. The surface climbs from y = 0 at z = -2 to y
    // = 1 at z = 2.
    Add("ramp", std::make_unique<btBvhTriangleMeshShape>(&mesh, true), Pose(btVector3(70, 0, 0)));

    // Two boxes in a row, on separate filter groups.
    Add("front", std::make_unique<btBoxShape>(btVector3(1, 1, 1)), Pose(btVector3(80, 0, 5)), 2);
    // Groups 2 and 4 are separate bits: a ray with mask 4 passes the front box, and one with mask
    // 8 passes both.
    Add("back", std::make_unique<btBoxShape>(btVector3(1, 1, 1)), Pose(btVector3(80, 0, 10)), 4);
  }

  // Members are destroyed in reverse order, so the objects go before the world. Taking them out
  // first keeps the world's destructor from reaching for objects that no longer exist.
  ~RayQueryTest() override {
    for (auto& object : objects) world.removeCollisionObject(object.get());
  }

  // The object borrows its shape and the world borrows the object, so the fixture's vectors own
  // both. The mask of -1 lets rays of any group meet the object, which leaves the filtering to the
  // ray's own mask.
  void Add(const std::string& name, std::unique_ptr<btCollisionShape> shape, const btTransform& pose, int group = 1) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape.get());
    // The pose is set before the object is added, because the world computes its broadphase box
    // from the pose at that moment.
    object->setWorldTransform(pose);
    world.addCollisionObject(object.get(), group, -1);
    names[object.get()] = name;
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(object));
  }

  // Throws on an unknown name, so a misspelt one fails at once instead of yielding a null
  // reference.
  const btCollisionObject& Named(const std::string& name) const {
    for (const auto& [object, its] : names)
      if (its == name) return *object;
    throw std::invalid_argument("no object " + name);
  }

  // A miss leaves the callback's object null, which is not a key, so hits and misses can be
  // compared as plain strings.
  std::string NameOf(const btCollisionObject* object) const {
    const auto found = names.find(object);
    return found == names.end() ? "nothing" : found->second;
  }

  // Declaration order matters: the dispatcher needs the configuration, and the world needs all
  // three before it.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  btTriangleMesh mesh;
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::map<const btCollisionObject*, std::string> names;
};

struct RayCase {
  const char* what;
  btVector3 from;
  btVector3 to;
  const char* expected;  // the object Bullet's own query meets, or "nothing"
  // All groups unless a row says otherwise.
  int mask = -1;
};

// Distance within 0.1 mm and normal within 1e-3 of Bullet's GJK answer, for rays that meet a
// face away from its edges.
TEST_F(RayQueryTest, MeetsWhatBulletsOwnQueryMeets) {
  const btVector3 down(0, -1, 0);
  // Each expectation can be worked out from the fixture. The ray at x = 31 falls through the
  // compound because the first box ends at 30.5 and the turned one, with a half diagonal of 0.424,
  // starts at about 31.58. Rays that start inside a convex shape, or on its surface, are expected
  // to meet nothing.
  const RayCase cases[] = {
      {"road from +x", btVector3(5, 0.1f, 0.3f), btVector3(-5, 0.1f, 0.3f), "road"},
      {"road from -x", btVector3(-5, -0.2f, 1), btVector3(5, -0.2f, 1), "road"},
      {"road from above", btVector3(0.3f, 5, -1), btVector3(0.3f, -5, -1), "road"},
      {"road from below", btVector3(-0.5f, -5, 1.5f), btVector3(-0.5f, 5, 1.5f), "road"},
      {"road from +z", btVector3(0.2f, 0.2f, 9), btVector3(0.2f, 0.2f, -9), "road"},
      {"road from -z", btVector3(-0.9f, 0.4f, -9), btVector3(-0.9f, 0.4f, 9), "road"},
      {"road aslant", btVector3(-3, 4, -3), btVector3(2, -1, 1.5f), "road"},
      {"road grazed just above its top", btVector3(-5, 0.501f, 0), btVector3(5, 0.501f, 0), "nothing"},
      {"road grazed just below its top", btVector3(-5, 0.499f, 0), btVector3(5, 0.499f, 0), "road"},
      {"road passed beside, parallel to a face", btVector3(1.2f, 3, 0), btVector3(1.2f, -3, 0), "nothing"},
      {"road missed", btVector3(-5, 2, 0), btVector3(5, 1, 3), "nothing"},
      {"road out of reach", btVector3(0, 5, 0), btVector3(0, 0.6f, 0), "nothing"},
      {"road from inside", btVector3(0.2f, 0.1f, 0.5f), btVector3(0.2f, 5, 0.5f), "nothing"},
      {"road from its top face, inward", btVector3(0.25f, 0.5f, 0.5f), btVector3(0.25f, -4.5f, 0.5f), "nothing"},
      {"road from its top face, outward", btVector3(0.25f, 0.5f, 0.5f), btVector3(0.25f, 5.5f, 0.5f), "nothing"},
      {"turned box from above", btVector3(10.1f, 5, 0.2f), btVector3(10.1f, -5, 0.2f), "turned"},
      {"turned box from the side", btVector3(4, 0.1f, 0.3f), btVector3(16, -0.1f, 0.3f), "turned"},
      {"turned box aslant", btVector3(7, 3, -3), btVector3(10.5f, -0.5f, 0.5f), "turned"},
      {"turned box from below", btVector3(12, -4, -1), btVector3(10, 0, 0), "turned"},
      {"turned box from inside", btVector3(10, 0, 0), btVector3(10, 5, 5), "nothing"},
      {"scaled box from above", btVector3(21.5f, 5, 1.2f), btVector3(21.5f, -5, 1.2f), "scaled"},
      {"scaled box from the side", btVector3(15, 0.1f, -1), btVector3(25, 0.1f, -1), "scaled"},
      {"scaled box, short of its top", btVector3(20, 1.5f, 0), btVector3(20, 1.5f, 0) + down, "nothing"},
      {"board from above", btVector3(25.3f, 3, 0.5f), btVector3(25.3f, -3, 0.5f), "board"},
      {"board edge-on", btVector3(22, 0, 0.2f), btVector3(28, 0, 0.2f), "board"},
      {"compound's first box", btVector3(30.2f, 5, 0.1f), btVector3(30.2f, -5, 0.1f), "compound"},
      {"compound's turned box", btVector3(32.1f, 5, 0.1f), btVector3(32.1f, -5, 0.1f), "compound"},
      {"compound along its row", btVector3(36, 0.1f, 0.05f), btVector3(24, 0.1f, 0.05f), "compound"},
      {"compound between its boxes", btVector3(31, 5, 0), btVector3(31, -5, 0), "nothing"},
      {"rider's body from its own feet", btVector3(40, 0, 0), btVector3(40, -0.1f, 0), "nothing"},
      {"rider's body from inside", btVector3(40, 0.6f, 0.1f), btVector3(40, -0.4f, 0.1f), "nothing"},
      {"lying capsule from inside, along it", btVector3(50, 0, 0), btVector3(50, 0, 8), "nothing"},
      {"ball from inside", btVector3(60.2f, 0.2f, 0), btVector3(70, 0.2f, 0), "nothing"},
      {"ball missed", btVector3(59, 2, -5), btVector3(59, 2, 5), "nothing"},
      {"ramp from above", btVector3(70.3f, 5, 0.5f), btVector3(70.3f, -5, 0.5f), "ramp"},
      {"ramp from below", btVector3(70.3f, -5, 0.5f), btVector3(70.3f, 5, 0.5f), "ramp"},
      {"the nearer of two in a row", btVector3(80.2f, 0.3f, 0), btVector3(80.2f, 0.3f, 20), "front"},
      {"the one behind, the nearer filtered out", btVector3(80.2f, 0.3f, 0), btVector3(80.2f, 0.3f, 20), "back", 4},
      {"neither, both filtered out", btVector3(80.2f, 0.3f, 0), btVector3(80.2f, 0.3f, 20), "nothing", 8},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.what);
    Nearest bullet;
    bullet.m_collisionFilterMask = c.mask;
    world.rayTest(c.from, c.to, bullet);
    Nearest ours;
    ours.m_collisionFilterMask = c.mask;
    RayQuery::Cast(world, c.from, c.to, ours);
    // Checked first, so that a row whose coordinates do not do what its name says is told apart
    // from a disagreement between the queries.
    EXPECT_EQ(NameOf(bullet.m_collisionObject), c.expected) << "the case's own premise";
    // Distances and normals mean nothing when the objects differ, so this one ends the test.
    ASSERT_EQ(NameOf(ours.m_collisionObject), NameOf(bullet.m_collisionObject));
    if (!bullet.hasHit()) continue;
    // Fractions are turned into distances so that the tolerance is the same for short and long
    // rays. From y = 5 to -5 onto the road, 0.45 of 10 gives 4.5.
    const btScalar length = (c.to - c.from).length();
    EXPECT_NEAR(ours.m_closestHitFraction * length, bullet.m_closestHitFraction * length, 1e-4f);
    // Both sides are normalised, so only the direction is compared here.
    EXPECT_LE((ours.normal.normalized() - bullet.normal.normalized()).length(), 1e-3f)
        << "ours (" << ours.normal.x() << ", " << ours.normal.y() << ", " << ours.normal.z() << "), Bullet's ("
        << bullet.normal.x() << ", " << bullet.normal.y() << ", " << bullet.normal.z() << ")";
    EXPECT_EQ(ours.child, bullet.child);
  }
}

// Where Bullet's GJK stops short (within a centimetre of a round surface, or near a box's edge,
// where its normal is a blend of the faces'), the answer is the geometry's; Bullet's distance is
// still near.
TEST_F(RayQueryTest, MeetsRoundShapesAndEdgesWhereTheGeometrySays) {
  // Each component of a unit vector at 45 degrees, about 0.707.
  const btScalar bend = std::sqrt(0.5f);
  // Into the turned box's -x face, found by the face's plane in the box's frame.
  const btTransform turned = Pose(btVector3(10, 0, 0), btVector3(30, 45, 10));
  const btVector3 turnedFrom(6, 2, 2), turnedTo(10, 0, 0);
  const btVector3 localFrom = turned.invXform(turnedFrom), localTo = turned.invXform(turnedTo);
  // In the box's frame the face is the plane x = -1. The ray starts at local x of about -3.954 and
  // aims at the centre, so it crosses at 2.954 / 3.954, about 0.747 of the way. The pose keeps
  // lengths, so the world length of about 4.899 gives a distance of about 3.660.
  const btScalar turnedEntry = (-1 - localFrom.x()) / (localTo.x() - localFrom.x()) * (turnedTo - turnedFrom).length();
  // The distances follow from the shapes. The road's ray falls as fast as it advances and meets x
  // = -1 at y = 0.497 after 2√2. The ray at the bottom cap aims through the cap's centre (40,
  // 0.5), 3√2 away, and stops one radius short. The grazing ray passes 0.01 outside the radius, so
  // its distance and normal are never read.
  const struct {
    const char* what;
    btVector3 from, to;
    const char* expected;
    btScalar distance;
    btVector3 normal;
  } cases[] = {
      {"road 3 mm below its top edge", btVector3(-3, 2.497f, 0), btVector3(1, -1.503f, 0), "road",
       2.0f * std::sqrt(2.0f), btVector3(-1, 0, 0)},
      {"turned box 6 cm from an edge", turnedFrom, turnedTo, "turned", turnedEntry, turned.getBasis() * btVector3(-1, 0, 0)},
      {"rider's side", btVector3(44, 1.2f, 0), btVector3(36, 1.2f, 0), "rider", 3.5f, btVector3(1, 0, 0)},
      {"rider's top cap", btVector3(40, 6, 0), btVector3(40, -6, 0), "rider", 4.0f, btVector3(0, 1, 0)},
      {"rider's bottom cap aslant", btVector3(43, -2.5f, 0), btVector3(37, 3.5f, 0), "rider",
       3.0f * std::sqrt(2.0f) - 0.5f, btVector3(bend, -bend, 0)},
      {"rider's side where it meets the cap", btVector3(40, 1.5f, -5), btVector3(40, 1.5f, 5), "rider", 4.5f,
       btVector3(0, 0, -1)},
      {"rider grazed beside", btVector3(40.51f, 6, 0), btVector3(40.51f, -6, 0), "nothing", 0, btVector3()},
      {"ball straight on", btVector3(55, 0, 0), btVector3(65, 0, 0), "ball", 4.25f, btVector3(-1, 0, 0)},
      {"ball from above", btVector3(60, 3, 0), btVector3(60, -3, 0), "ball", 2.25f, btVector3(0, 1, 0)},
      {"compound's capsule from the side", btVector3(27, 0, 0), btVector3(29, 0, 0), "compound", 0.8f,
       btVector3(-1, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Nearest bullet;
    world.rayTest(c.from, c.to, bullet);
    Nearest ours;
    RayQuery::Cast(world, c.from, c.to, ours);
    ASSERT_EQ(NameOf(ours.m_collisionObject), c.expected);
    // Bullet must still meet the same object; only its distance and normal are trusted less here.
    ASSERT_EQ(NameOf(bullet.m_collisionObject), c.expected);
    if (!ours.hasHit()) continue;
    const btScalar length = (c.to - c.from).length();
    EXPECT_NEAR(ours.m_closestHitFraction * length, c.distance, 1e-4f);
    // Unlike the comparison with Bullet above, this normal is not normalised first, so its length
    // must be 1 as well.
    EXPECT_LE((ours.normal - c.normal).length(), 1e-4f);
    // Bullet is given a centimetre, a hundred times the tolerance used against the geometry.
    EXPECT_NEAR(ours.m_closestHitFraction * length, bullet.m_closestHitFraction * length, 1e-2f);
    EXPECT_EQ(ours.child, bullet.child);
  }
}

TEST_F(RayQueryTest, ACompoundHitNamesTheChildTheRayMetFirst) {
  // The last two rays run along the row in opposite directions. The one from x = 36 reaches the
  // turned box at 32 first, and the one from x = 27 reaches the capsule at 28 first, so the answer
  // depends on distance and not on child order.
  const struct {
    btVector3 from, to;
    int child;
  } cases[] = {
      {btVector3(30.2f, 5, 0.1f), btVector3(30.2f, -5, 0.1f), 0},
      {btVector3(32.1f, 5, 0.1f), btVector3(32.1f, -5, 0.1f), 1},
      {btVector3(36, 0.1f, 0.05f), btVector3(24, 0.1f, 0.05f), 1},
      {btVector3(27, 0.1f, 0.05f), btVector3(36, 0.1f, 0.05f), 2},
  };
  for (const auto& c : cases) {
    Nearest ours;
    RayQuery::Cast(world, c.from, c.to, ours);
    ASSERT_EQ(NameOf(ours.m_collisionObject), "compound");
    EXPECT_EQ(ours.child, c.child) << c.from.x() << " to " << c.to.x();
  }
}

TEST_F(RayQueryTest, ARayOfNoLengthMeetsNothing) {
  // Three of the points lie on a surface (the road's top, the compound's first box, the rider's
  // crown) and the last is in free space.
  for (const btVector3& at : {btVector3(0, 0.5f, 0), btVector3(30.2f, 0.5f, 0), btVector3(40, 2, 0), btVector3(5, 5, 5)}) {
    Nearest ours;
    RayQuery::Cast(world, at, at, ours);
    EXPECT_FALSE(ours.hasHit()) << at.x();
    const btCollisionObject& compound = Named("compound");
    // Asks the compound directly, without the world's search for candidates, so the shape tests
    // themselves have to cope with a ray whose direction is zero.
    RayQuery::CastAt(compound, *compound.getCollisionShape(), compound.getWorldTransform(), at, at, -1, ours);
    EXPECT_FALSE(ours.hasHit()) << "the compound, " << at.x();
  }
}

TEST(RayQueryShapeTest, ABoxHitMustComeBeforeTheClosestSoFar) {
  btBoxShape box(btVector3(1, 1, 1));
  // The ray is 10 long and the face at x = -1 lies 4 along it.
  const btVector3 from(-5, 0, 0), to(5, 0, 0);  // enters at 0.4
  btVector3 normal;
  // The fraction goes in as the limit to beat and comes out as the hit, so it has to be set again
  // before each independent question.
  btScalar fraction = 0.4f;
  EXPECT_FALSE(RayQuery::EnterBox(box, from, to, fraction, normal)) << "a tie keeps the earlier hit";
  fraction = 0.41f;
  ASSERT_TRUE(RayQuery::EnterBox(box, from, to, fraction, normal));
  EXPECT_FLOAT_EQ(fraction, 0.4f);
  EXPECT_EQ(normal, btVector3(-1, 0, 0));
  // The limit for a whole ray. The capsule's side is reached at x = -0.5, exactly where this ray
  // ends, so its fraction of 1 ties with the limit and is refused as the box's tie was.
  fraction = 1;
  EXPECT_FALSE(RayQuery::EnterCapsule(0.5f, 1, 1, btVector3(-5, 0, 0), btVector3(-0.5f, 0, 0), fraction, normal))
      << "a capsule reached exactly at the ray's end is not entered";
}

}  // namespace
