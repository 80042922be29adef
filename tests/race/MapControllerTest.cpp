/*
 * Builds tracks from small piece templates and level settings written as JSON and checks the
 * layout, the collider registry, rebuilding and the handling of unusable settings. Template sizes
 * are simple numbers, so positions and lengths can be worked out by hand. MakeMap writes and loads
 * a level and attaches it to a new controller; the test then calls OnInit to build the track. The
 * elements on the pieces write their calls to a shared journal, which shows the order of reset,
 * destruction and initialisation. Random draws come from a seeded engine, and the checks hold for
 * whatever is drawn.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/log/LogRecorder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "race/BaseElement.h"
#include "race/MapController.h"
#include "tests/race/TrackTestSupport.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Elements are created from JSON by type name and cannot be handed a pointer, so they reach the
// journal through this global. The fixture sets it and resets it to null.
std::vector<std::string>* g_journal = nullptr;

// An element that writes every call it receives into the test's journal as "label call".
class JournalElement : public BaseElement {
 public:
  ElementType GetElementType() const override { return ElementType::Tile; }
  void OnInit() override { Write("OnInit"); }
  // Four characters are enough for the times used here: 0.25 prints as "0.250000" and is cut to
  // "0.25".
  void OnUpdate(float deltaTime, float) override { Write("OnUpdate " + std::to_string(deltaTime).substr(0, 4)); }
  void OnPause(bool pause) override { Write(pause ? "OnPause true" : "OnPause false"); }
  void OnReset() override { Write("OnReset"); }
  void OnCollisionEnterHandler(BaseCharacter&, const engine::ControllerColliderHit&) override {}
  void OnTriggerEnterHandler(BaseCharacter&, engine::Collider&) override {}
  void OnDestroy() override { Write("OnDestroy"); }
  // The label is read from the piece's JSON, so journal entries carry the template's name.
  void Describe(engine::FieldVisitor& v) override { v("m_label", m_label); }

  std::string m_label;

 private:
  void Write(const std::string& call) {
    // Elements may outlive the test's journal and still report their destruction; with the pointer
    // null the call is dropped.
    if (g_journal) g_journal->push_back(m_label + " " + call);
  }
};

// One piece template: a box renderer of `size` whose near edge (background) or centre (path)
// sits at the reference point, a box collider on the root and, optionally, an element and a
// collider on an inactive child.
struct TestPiece {
  // Serves as file name, object name and element label, so tests can compare journal labels with
  // object names.
  std::string name;
  glm::vec3 size{1.0f};
  bool nearEdgeAtOrigin = false;
  bool element = true;
  bool renderer = true;
  // The root position stored in the template itself. "Finish" has z = 2, which shows up as an
  // offset of the far end path piece.
  glm::vec3 position{0.0f};
};

std::string PieceJson(const TestPiece& piece) {
  // A box is placed by its centre, so moving it by half its depth puts the near edge at the
  // origin: depth 10 gives a centre at 5 and a span from 0 to 10. Without the shift, a depth of 1
  // spans -0.5 to 0.5.
  const float offsetZ = piece.nearEdgeAtOrigin ? piece.size.z * 0.5f : 0.0f;
  auto vec = [](const glm::vec3& v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
  };
  // The collider gets the same size and shift as the renderer, so both cover the same space.
  std::string components = R"({"type": "BoxCollider", "m_size": )" + vec(piece.size) + R"(, "m_center": )" +
                           vec(glm::vec3(0.0f, 0.0f, offsetZ)) + "}";
  if (piece.element) components += R"(, {"type": "JournalElement", "m_label": ")" + piece.name + "\"}";
  // Every piece has this inactive child with a collider, so each track built contains colliders
  // that must stay out of the registry.
  std::string children = R"({"name": "Hidden", "active": false, "components": [{"type": "BoxCollider"}]})";
  // The renderer sits on a child and not on the root, so measuring a piece has to look below its
  // root object.
  if (piece.renderer)
    children += R"(, {"name": "Body", "transform": {"position": )" + vec(glm::vec3(0.0f, 0.0f, offsetZ)) +
                R"(}, "components": [{"type": "MeshRenderer", "m_mesh": {"m_shape": "Box", "m_size": )" +
                vec(piece.size) + "}}]}";
  return R"({"name": ")" + piece.name + R"(", "transform": {"position": )" + vec(piece.position) +
         R"(}, "components": [)" + components + R"(], "children": [)" + children + "]}";
}

struct TestLevel {
  std::vector<std::string> background = {"Pieces/A", "Pieces/B", "Pieces/C"};
  std::vector<std::string> normal = {"Pieces/Plain"};
  std::vector<std::string> obstacles = {"Pieces/Box"};
  float probability = 0.8f;
  float minInterval = 3.0f;
  float maxInterval = 5.0f;
  float pathWidth = 7.75f;
  int count = 15;
};

std::string PathList(const std::vector<std::string>& paths) {
  std::string out = "[";
  // The separator goes before each entry but the first. An empty list gives "[]", which is valid
  // JSON.
  for (std::size_t i = 0; i < paths.size(); ++i) out += (i ? ", \"" : "\"") + paths[i] + "\"";
  return out + "]";
}

class MapControllerTest : public EngineTest {
 protected:
  MapControllerTest() {
    g_journal = &m_journal;
    // The piece files name these types, so registration has to come before a piece is loaded.
    engine::ComponentRegistry::Register<JournalElement>("JournalElement");
    engine::ComponentRegistry::Register<MapController>("MapController");
    WritePiece({.name = "Start", .size = {8, 1, 10}, .nearEdgeAtOrigin = true});
    WritePiece({.name = "End", .size = {8, 1, 20}, .nearEdgeAtOrigin = true});
    WritePiece({.name = "Finish", .size = {8, 2, 1}, .position = {0, 0, 2}});
    WritePiece({.name = "A", .size = {8, 1, 4}, .nearEdgeAtOrigin = true});
    WritePiece({.name = "B", .size = {8, 1, 6}, .nearEdgeAtOrigin = true});
    // The one background piece without an element: it counts for the track's length but not for
    // the element list or the registry.
    WritePiece({.name = "C", .size = {8, 1, 5}, .nearEdgeAtOrigin = true, .element = false});
    WritePiece({.name = "Plain", .size = {2, 0.1f, 1}});
    WritePiece({.name = "Box", .size = {1, 1, 1.5f}});
    WritePiece({.name = "Wide", .size = {9, 0.1f, 1}});
  }
  // This body runs before the members and the base class are destroyed, so an element that goes
  // later finds null and not a destroyed journal.
  ~MapControllerTest() override { g_journal = nullptr; }

  void WritePiece(const TestPiece& piece) { WriteFile("Pieces/" + piece.name + ".json", PieceJson(piece)); }

  // Each level gets a path of its own: the asset cache keeps what a path loaded first.
  std::string WriteLevel(const TestLevel& level) {
    const std::string path = "Levels/Test" + std::to_string(m_levelCount++);
    WriteFile(path + ".json",
              R"({"StartBackgroundItem": "Pieces/Start", "EndBackgroundItem": "Pieces/End", "EndPathItem": "Pieces/Finish",)"
              R"( "NormalPathItemList": )" + PathList(level.normal) + R"(, "ObstaclePathItemList": )" +
                  PathList(level.obstacles) + R"(, "PathItemRandomProbability": )" +
                  std::to_string(level.probability) + R"(, "PathItemMinInterval": )" +
                  std::to_string(level.minInterval) + R"(, "PathItemMaxInterval": )" +
                  std::to_string(level.maxInterval) + R"(, "PathWidth": )" + std::to_string(level.pathWidth) +
                  R"(, "BackgroundMapItemList": )" + PathList(level.background) + R"(, "MaxMapItemCount": )" +
                  std::to_string(level.count) + "}");
    return path;
  }

  // A map controller on a fresh object with the level written last.
  MapController& MakeMap(const TestLevel& level = {}) {
    auto settings = engine::Resources::Load<LevelSettings>(WriteLevel(level));
    EXPECT_NE(settings, nullptr);
    // The component is added first and its settings are assigned afterwards; OnInit is left to the
    // caller because it needs the settings.
    MapController* map = GameObject::Create("Map")->AddComponent<MapController>();
    map->CurrentLevelResources = engine::AssetRef<LevelSettings>(settings);
    return *map;
  }

  std::vector<std::string> m_journal;
  int m_levelCount = 0;
};

TEST_F(MapControllerTest, BuildLaysTheTrackOutFromTheStartSceneryOn) {
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The restart gives the engine its seed, so the map has to be created after it.
    RestartEngine(engine::EngineSettings{.seed = seed});
    MapController& map = MakeMap();
    map.OnInit();
    const TrackCheck check = CheckTrack(map);
    EXPECT_THAT(check.faults, ElementsAre());
    EXPECT_FLOAT_EQ(map.GetStartPosition(), 10.0f) << "the start scenery's depth";
    ASSERT_EQ(map.m_BackgroundMapItems.size(), 15u);
    float depths = 0.0f;
    for (const TrackPiece& piece : map.GetTrackPieces())
      if (piece.role == "background") depths += piece.size.z;
    // Both sides are sums of floats that may be added up differently, hence the tolerance.
    EXPECT_NEAR(map.GetMapLength(), depths, 1e-3f);
    // The shortest run (4 and 5 alternating) is 67 long; pieces of at most 1.5 with gaps of at most 5.
    EXPECT_GE(check.randomPathPieces, 9);
    // The end scenery at the end z; the far end path piece offset from it by its template's position.
    EXPECT_EQ(map.m_EndBackgroundItem->GetTransform().Position(), glm::vec3(0, 0, map.m_PathItemEndZPosition));
    EXPECT_EQ(map.m_PathItems[0]->GetTransform().Position(), glm::vec3(0.0f));
    // The added 2 is the z position stored in the "Finish" template.
    EXPECT_EQ(map.m_PathItems[1]->GetTransform().Position(), glm::vec3(0, 0, map.m_PathItemEndZPosition + 2));
  }
}

// Too few background templates or pieces: no background, length 0, nothing between the ends.
TEST_F(MapControllerTest, AnEmptyBackgroundRunLeavesATrackOfLengthZero) {
  struct Case {
    const char* name;
    std::vector<std::string> background;
    int count;
  };
  // One template cannot alternate with another, so it yields no background, just as an empty list
  // does. A negative count behaves like 0.
  for (const Case& c : {Case{"one template", {"Pieces/A"}, 15}, Case{"no template", {}, 15},
                        Case{"count 0", {"Pieces/A", "Pieces/B"}, 0}, Case{"count -3", {"Pieces/A", "Pieces/B"}, -3}}) {
    SCOPED_TRACE(c.name);
    TestLevel level;
    level.background = c.background;
    level.count = c.count;
    MapController& map = MakeMap(level);
    map.OnInit();
    EXPECT_TRUE(map.m_BackgroundMapItems.empty());
    EXPECT_FLOAT_EQ(map.GetMapLength(), 0.0f);
    // With a length of 0 the end scenery stands right behind the start scenery, which is 10 deep.
    // The far end path piece adds its own 2 and lands at 12.
    EXPECT_EQ(map.m_EndBackgroundItem->GetTransform().Position(), glm::vec3(0, 0, 10));
    EXPECT_EQ(map.m_PathItems[1]->GetTransform().Position(), glm::vec3(0, 0, 12));
    EXPECT_EQ(map.m_PathItems.size(), 2u) << "only the two end path pieces";
    // Removes this case's map and its track before the next case builds one.
    GameObject::DestroyImmediate(&map.GetGameObject());
  }
}

TEST_F(MapControllerTest, TwoBackgroundTemplatesAlternate) {
  for (std::uint64_t seed : {7u, 8u, 9u}) {
    RestartEngine(engine::EngineSettings{.seed = seed});
    TestLevel level;
    level.background = {"Pieces/A", "Pieces/B"};
    MapController& map = MakeMap(level);
    map.OnInit();
    std::vector<std::string> names;
    for (const auto& item : map.m_BackgroundMapItems) names.push_back(item->GetName());
    ASSERT_EQ(names.size(), 15u);
    // Each name equals the one two places before it, and the first two differ, which together
    // leave only A B A B or B A B A. The seed can decide just which comes first.
    for (std::size_t i = 2; i < names.size(); ++i) EXPECT_EQ(names[i], names[i - 2]) << "seed " << seed << " at " << i;
    EXPECT_NE(names[0], names[1]);
  }
}

TEST_F(MapControllerTest, EachPathPieceComesFromTheListTheDrawChoseOrTheOtherWhenThatIsEmpty) {
  struct Case {
    const char* name;
    std::vector<std::string> normal;
    std::vector<std::string> obstacles;
    // The chance of drawing from the ordinary list. The first two cases choose the empty list on
    // purpose: 0 asks for an obstacle where there is none, and 1 asks for an ordinary piece where
    // there is none.
    float probability;
    std::set<std::string> expected;
  };
  for (const Case& c : {Case{"no obstacles", {"Pieces/Plain"}, {}, 0.0f, {"Plain"}},
                        Case{"no ordinary pieces", {}, {"Pieces/Box"}, 1.0f, {"Box"}},
                        Case{"always ordinary", {"Pieces/Plain"}, {"Pieces/Box"}, 1.1f, {"Plain"}},
                        Case{"never ordinary", {"Pieces/Plain"}, {"Pieces/Box"}, 0.0f, {"Box"}},
                        Case{"both lists empty", {}, {}, 0.5f, {}}}) {
    SCOPED_TRACE(c.name);
    TestLevel level;
    level.normal = c.normal;
    level.obstacles = c.obstacles;
    level.probability = c.probability;
    MapController& map = MakeMap(level);
    map.OnInit();
    std::set<std::string> found;
    // The first two path items are the end pieces, so the drawn ones begin at index 2. The set
    // drops repeats: equality means each expected name occurred and no other did.
    for (std::size_t i = 2; i < map.m_PathItems.size(); ++i) found.insert(map.m_PathItems[i]->GetName());
    EXPECT_EQ(found, c.expected);
    GameObject::DestroyImmediate(&map.GetGameObject());
  }
}

TEST_F(MapControllerTest, APieceAsWideAsThePathIsCentredANarrowOneStaysInsideIt) {
  TestLevel level;
  level.normal = {"Pieces/Wide"};
  level.obstacles = {"Pieces/Plain"};
  level.probability = 0.5f;
  // Exactly the width of "Wide", which leaves (9 - 9) / 2 = 0 to either side. "Plain" is 2 wide
  // and may move (9 - 2) / 2 = 3.5 from the centre.
  level.pathWidth = 9.0f;
  MapController& map = MakeMap(level);
  map.OnInit();
  int wide = 0, narrow = 0;
  float narrowSpread = 0.0f;
  for (std::size_t i = 2; i < map.m_PathItems.size(); ++i) {
    const glm::vec3 p = map.m_PathItems[i]->GetTransform().Position();
    if (map.m_PathItems[i]->GetName() == "Wide") {
      ++wide;
      EXPECT_EQ(p.x, 0.0f);
    } else {
      ++narrow;
      EXPECT_LE(std::abs(p.x), (9.0f - 2.0f) * 0.5f);
      narrowSpread = std::max(narrowSpread, std::abs(p.x));
    }
  }
  // Both kinds must have occurred, otherwise the checks inside the loop would have passed without
  // testing one of them.
  EXPECT_GT(wide, 0);
  EXPECT_GT(narrow, 0);
  // Without this, narrow pieces all placed at x = 0 would satisfy the limit above.
  EXPECT_GT(narrowSpread, 0.5f) << "narrow pieces are spread across the path";
}

TEST_F(MapControllerTest, RegistryMapsEveryActiveColliderOfAPieceWithAnElementToIt) {
  MapController& map = MakeMap();
  map.OnInit();
  EXPECT_THAT(CheckRegistry(map), ElementsAre());
  // The pieces of template C carry no element: their colliders are not registered.
  for (const auto& item : map.m_BackgroundMapItems)
    if (item->GetName() == "C") {
      EXPECT_EQ(map.GetElementByCollider(item->GetComponent<engine::Collider>()), nullptr);
    }
  // Nor are colliders of inactive children, nor colliders outside the track, nor no collider.
  auto* hidden = map.m_StartBackgroundItem->FindChild("Hidden")->GetComponent<engine::Collider>();
  // The start piece does have an element, so the lookup yields null because of the child's
  // inactive state and not for lack of an element.
  EXPECT_EQ(map.GetElementByCollider(hidden), nullptr);
  auto* stray = GameObject::Create("Stray")->AddComponent<engine::BoxCollider>();
  EXPECT_EQ(map.GetElementByCollider(stray), nullptr);
  EXPECT_EQ(map.GetElementByCollider(nullptr), nullptr);
  EXPECT_EQ(map.GetElementByColliderID(-12345), nullptr);
  // The element list: start, end, background with elements, path pieces, in this order.
  ASSERT_GE(map.m_allElements.size(), 4u);
  EXPECT_EQ(map.m_allElements[0]->GetGameObject().GetName(), "Start");
  EXPECT_EQ(map.m_allElements[1]->GetGameObject().GetName(), "End");
}

TEST_F(MapControllerTest, RebuildResetsTheOldElementsBeforeDestroyingThemAndInitsTheNewOnes) {
  MapController& map = MakeMap();
  map.OnInit();
  const float start = map.GetStartPosition();
  // Names and collider ids are copied before the reset, because most of the objects behind them no
  // longer exist afterwards.
  std::vector<std::string> oldLabels;
  for (const auto& element : map.m_allElements) oldLabels.push_back(element->GetGameObject().GetName());
  std::vector<int> oldColliders;
  for (const auto& [id, element] : map.m_allColliders) oldColliders.push_back(id);
  // The start and end scenery are kept across a rebuild, so their collider ids are the two old
  // ones that must still resolve.
  const int startCollider = map.m_StartBackgroundItem->GetComponent<engine::Collider>()->GetInstanceID();
  const int endCollider = map.m_EndBackgroundItem->GetComponent<engine::Collider>()->GetInstanceID();
  // Drops the entries of the first build, so index 0 is the first call made by the reset.
  m_journal.clear();

  map.OnReset();

  // Every old element hears OnReset, in list order, before the first one goes.
  const std::size_t oldCount = oldLabels.size();
  // Guards the indexing in the loop below.
  ASSERT_GE(m_journal.size(), oldCount);
  for (std::size_t i = 0; i < oldCount; ++i) EXPECT_EQ(m_journal[i], oldLabels[i] + " OnReset");
  std::size_t destroyed = 0, inits = 0;
  // One pass checks the order: once an OnInit has been counted, a later OnDestroy fails the test.
  for (std::size_t i = oldCount; i < m_journal.size(); ++i) {
    if (m_journal[i].ends_with("OnDestroy")) {
      EXPECT_EQ(inits, 0u) << "the new elements are initialised after the old ones are gone";
      ++destroyed;
    }
    if (m_journal[i].ends_with("OnInit")) ++inits;
  }
  // The journal would also show the start or end element being destroyed, so the count confirms
  // that both survive.
  EXPECT_EQ(destroyed, oldCount - 2) << "all but the start and end scenery's elements";
  // The two kept elements are initialised again along with the new ones, so the count equals the
  // full list.
  EXPECT_EQ(inits, map.m_allElements.size());
  EXPECT_EQ(m_journal.back(), map.m_allElements.back()->GetGameObject().GetName() + " OnInit");

  EXPECT_FLOAT_EQ(map.GetStartPosition(), start);
  float depths = 0.0f;
  for (const TrackPiece& piece : map.GetTrackPieces())
    if (piece.role == "background") depths += piece.size.z;
  EXPECT_NEAR(map.GetMapLength(), depths, 1e-3f);
  EXPECT_THAT(CheckTrack(map).faults, ElementsAre());
  EXPECT_THAT(CheckRegistry(map), ElementsAre());
  for (int id : oldColliders)
    if (id != startCollider && id != endCollider) {
      EXPECT_EQ(map.GetElementByColliderID(id), nullptr);
    }
  // Finding an entry is not enough: the kept colliders must lead to the elements of the kept
  // scenery.
  EXPECT_EQ(map.GetElementByColliderID(startCollider), map.m_StartBackgroundItem->GetComponent<BaseElement>());
  EXPECT_EQ(map.GetElementByColliderID(endCollider), map.m_EndBackgroundItem->GetComponent<BaseElement>());
}

TEST_F(MapControllerTest, UpdateAndPauseReachEveryElementInListOrder) {
  MapController& map = MakeMap();
  map.OnInit();
  m_journal.clear();
  // Two different times are passed, and the expected 0.25 shows that the first one arrives as the
  // element's deltaTime.
  map.OnUpdate(0.25f, 0.5f);
  map.OnPause(true);
  // Start, win and fail add nothing to the journal: the expected list holds only the update and
  // the pause.
  map.OnStartGame();
  map.OnWin(WinType::Default);
  map.OnFail(FailType::Default);
  std::vector<std::string> expected;
  for (const auto& element : map.m_allElements) expected.push_back(element->GetGameObject().GetName() + " OnUpdate 0.25");
  for (const auto& element : map.m_allElements) expected.push_back(element->GetGameObject().GetName() + " OnPause true");
  EXPECT_EQ(m_journal, expected);
}

TEST_F(MapControllerTest, APieceWithoutRenderersIsAZeroSizeBoxWithAnErrorNamingItsTemplate) {
  // The collider is still 4 deep, but size is taken from renderers alone, so the piece counts as
  // depth 0.
  WritePiece({.name = "Bare", .size = {8, 1, 4}, .nearEdgeAtOrigin = true, .renderer = false});
  TestLevel level;
  level.background = {"Pieces/A", "Pieces/Bare"};
  level.count = 4;
  engine::LogRecorder log;
  MapController& map = MakeMap(level);
  map.OnInit();
  // Exactly one error line, although the template is placed twice in a run of four.
  EXPECT_THAT(log.Texts(engine::LogLevel::Error),
              ElementsAre("MapController: piece template \"Pieces/Bare\" has no renderer; measured as a box of size 0"));
  EXPECT_FLOAT_EQ(map.GetMapLength(), 8.0f) << "two pieces of A (4 deep) alternate with two of depth 0";
}

TEST_F(MapControllerTest, APathLoopThatCannotMoveOnStopsWithAnErrorLine) {
  // The loop advances by a piece's depth plus a gap. With depth 0 and a gap of 0 or less the
  // position cannot grow, and the loop would have no end.
  WritePiece({.name = "Flat", .size = {2, 0.1f, 0}});
  struct Case {
    float minInterval, maxInterval;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}, Case{-2.0f, -1.0f}}) {
    SCOPED_TRACE(std::to_string(c.minInterval) + " .. " + std::to_string(c.maxInterval));
    TestLevel level;
    level.normal = {"Pieces/Flat"};
    // Without obstacles, each draw falls back to the flat piece, whatever the probability.
    level.obstacles = {};
    level.minInterval = c.minInterval;
    level.maxInterval = c.maxInterval;
    engine::LogRecorder log;
    MapController& map = MakeMap(level);
    map.OnInit();  // returns at all
    EXPECT_THAT(log.Texts(engine::LogLevel::Error),
                ElementsAre(HasSubstr("MapController: path piece \"Pieces/Flat\" does not move the track on")));
    EXPECT_EQ(map.m_PathItems.size(), 2u) << "the piece that could not move on is not left behind";
    GameObject::DestroyImmediate(&map.GetGameObject());
  }
}

TEST_F(MapControllerTest, RebuildsInSteadyStateLeaveNothingBehind) {
  // Equal depths and one fixed gap: every track has the same number of pieces, whatever the draws.
  WritePiece({.name = "D", .size = {8, 1, 4}, .nearEdgeAtOrigin = true});
  TestLevel level;
  level.background = {"Pieces/A", "Pieces/D"};
  // Both lists hold the same piece, so it does not matter which one a draw picks. Each step is
  // then 1.5 + 2 = 3.5 long, over a run of 15 x 4 = 60.
  level.normal = level.obstacles = {"Pieces/Box"};
  level.minInterval = level.maxInterval = 2.0f;
  MapController& map = MakeMap(level);
  map.OnInit();
  // The baseline is taken after one rebuild, so it is compared with a state that came about in the
  // same way.
  map.OnReset();
  const SceneCounts afterOne = CountScene();
  for (int i = 0; i < 99; ++i) map.OnReset();
  const SceneCounts afterHundred = CountScene();
  EXPECT_EQ(afterHundred.objects, afterOne.objects);
  EXPECT_EQ(afterHundred.colliders, afterOne.colliders);
  // The scene counts do not cover the registry, so its size is compared separately; ids left over
  // from destroyed pieces would make it grow.
  EXPECT_EQ(map.m_allColliders.size(), RegisteredColliderCount(map));
}

}  // namespace

namespace {

// Missing settings are a scene fault: the generator says so and builds nothing instead of crashing.
TEST_F(MapControllerTest, WithoutLevelSettingsNothingIsBuiltAndAnErrorSaysWhy) {
  // Names the start scenery and the end path piece but no end scenery, so the settings load and
  // are still incomplete.
  WriteFile("Levels/NoEnd.json", R"({"StartBackgroundItem": "Pieces/Start", "EndPathItem": "Pieces/Finish"})");
  for (const char* level : {"", "Levels/NoEnd"}) {
    SCOPED_TRACE(level);
    MapController* map = GameObject::Create("Map")->AddComponent<MapController>();
    // An empty path skips the load and leaves the settings reference as the component created it.
    if (*level) map->CurrentLevelResources = engine::AssetRef<LevelSettings>(engine::Resources::Load<LevelSettings>(level));
    engine::LogRecorder log;
    map->OnInit();
    map->OnReset();
    map->OnUpdate(0.1f, 0.1f);
    // One line comes from OnInit and one from OnReset, in that order. OnUpdate adds none: with
    // nothing built it has nothing to reach.
    EXPECT_THAT(log.Texts(engine::LogLevel::Error),
                ElementsAre("MapController: the level settings with the start, end and end path templates are missing",
                            "MapController: OnReset before a track was built"));
    // The failed set-up must not leave half a track: even the start scenery, which the incomplete
    // level does name, is not created.
    EXPECT_EQ(map->m_StartBackgroundItem, nullptr);
    EXPECT_TRUE(map->m_PathItems.empty());
  }
}

}  // namespace
