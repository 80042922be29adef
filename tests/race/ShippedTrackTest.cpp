/*
 * Runs the track generator on the shipped level and checks the tracks it builds, the order in
 * which it replaces their elements, the length of the race and what rebuilds leave in the scene.
 * The fixture registers journaling subclasses under the shipped element names, so elements created
 * by name write their set-ups, resets and destruction to one list, reached through a global
 * pointer. Tests create a map, call OnInit by hand and then OnReset repeatedly, comparing that
 * list or the scene's counts with the map's own lists. One test uses no map and inspects a clone
 * of each piece instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/ResourceRoots.h"
#include "engine/assets/Resources.h"
#include "engine/log/LogRecorder.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/GameRegistration.h"
#include "race/AccelerateBandTrigger.h"
#include "race/AddSpeedJumpboardTile.h"
#include "race/BaseTrigger.h"
#include "race/ExpressBoxTrigger.h"
#include "race/FinishedTrigger.h"
#include "race/FireHydrantEnemy.h"
#include "race/JumpboardTile.h"
#include "race/LayerName.h"
#include "race/ManholeCoverTrigger.h"
#include "race/MapController.h"
#include "race/TileDefault.h"
#include "tests/race/TrackTestSupport.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::GameObject;
using ::testing::ElementsAre;

// What the instrumented elements did, in order: "reset 12", "destroy 12", "init 40".
std::vector<std::string>* g_calls = nullptr;

// A shipped element class that also reports its resets, set-ups and destruction.
template <class Element>
class Journaled : public Element {
 public:
  // The line is written before the element's own code runs, so the journal shows the order in
  // which calls began, even if one of them sets off another.
  void OnInit() override {
    Write("init");
    Element::OnInit();
  }
  void OnReset() override {
    Write("reset");
    Element::OnReset();
  }
  void OnDestroy() override {
    Write("destroy");
    Element::OnDestroy();
  }

 private:
  // Lines carry the instance ID so that they can be matched with the IDs from ElementIds. With no
  // journal set, the element behaves as usual and nothing is recorded.
  void Write(const char* call) {
    if (g_calls) g_calls->push_back(std::string(call) + " " + std::to_string(this->GetInstanceID()));
  }
};

template <class Element>
void Instrument(const char* name) {
  // Creation by name now yields the journaling subclass. It still is an Element, so lookups by the
  // shipped class or by BaseElement find it.
  engine::ComponentRegistry::Register<Journaled<Element>>(name);
}

// The shipped level, loaded from the shipped resources with every element class instrumented.
class ShippedTrackTest : public EngineTest {
 protected:
  ShippedTrackTest() : EngineTest(engine::EngineSettings{.seed = 1}) {
    engine::ResourceRoots::ResetToDefaults();
    RegisterGame();
    // These calls must follow RegisterGame, which puts the plain classes under the same names; in
    // the reverse order the plain classes would win and m_calls would stay empty.
    Instrument<TileDefault>("TileDefault");
    Instrument<JumpboardTile>("JumpboardTile");
    Instrument<AddSpeedJumpboardTile>("AddSpeedJumpboardTile");
    Instrument<AccelerateBandTrigger>("AccelerateBandTrigger");
    Instrument<ManholeCoverTrigger>("ManholeCoverTrigger");
    Instrument<ExpressBoxTrigger>("ExpressBoxTrigger");
    Instrument<FinishedTrigger>("FinishedTrigger");
    Instrument<FireHydrantEnemy>("FireHydrantEnemy");
    g_calls = &m_calls;
  }
  ~ShippedTrackTest() override {
    // m_calls is destroyed before the base class destructor runs, so the pointer is cleared first.
    // An element destroyed later then writes nothing instead of writing to a dead vector.
    g_calls = nullptr;
    RegisterGame();  // the shipped classes under their names again, for the other tests
  }

  // A track generator on the shipped level (or a copy of it changed by `change`).
  MapController& MakeMap(void (*change)(LevelSettings&) = nullptr) {
    auto level = engine::Resources::Load<LevelSettings>("Levels/Level01");
    EXPECT_NE(level, nullptr);
    if (change) {
      // The change goes to a copy, so the object that Load returned keeps its shipped values.
      level = std::make_shared<LevelSettings>(*level);
      change(*level);
    }
    MapController* map = GameObject::Create("Map")->AddComponent<MapController>();
    // The level is set before the map is returned, because callers go straight on to OnInit, which
    // builds from it.
    map->CurrentLevelResources = engine::AssetRef<LevelSettings>(level);
    return *map;
  }

  std::vector<std::string> m_calls;
};

// Gives the IDs in list order. As plain numbers they can still be compared after a rebuild has
// destroyed the elements they came from.
std::vector<int> ElementIds(const MapController& map) {
  std::vector<int> ids;
  for (const auto& element : map.m_allElements) ids.push_back(element->GetInstanceID());
  return ids;
}

TEST_F(ShippedTrackTest, BuildsAndRebuildsKeepTheTrackRegistryAndElementOrder) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RestartEngine(engine::EngineSettings{.seed = seed});
    engine::LogRecorder log;
    MapController& map = MakeMap();
    map.OnInit();
    // The start and end scenery should outlive every rebuild, so their IDs are taken once here and
    // compared after each one.
    const int startElement = map.m_StartBackgroundItem->GetComponent<BaseElement>()->GetInstanceID();
    const int endElement = map.m_EndBackgroundItem->GetComponent<BaseElement>()->GetInstanceID();
    // Round 0 checks the track from OnInit, and round n the track after n rebuilds. Each round
    // ends with a rebuild, so the eighth has its call order checked but not its track.
    for (int build = 0; build < 8; ++build) {
      SCOPED_TRACE("after rebuild " + std::to_string(build));
      const TrackCheck check = CheckTrack(map);
      EXPECT_THAT(check.faults, ElementsAre());
      EXPECT_THAT(CheckRegistry(map), ElementsAre());
      EXPECT_GT(check.randomPathPieces, 20);

      // The next rebuild: every old element is reset, in list order, before the first one goes;
      // every element that goes was reset; the new list is set up after the last one went.
      const std::vector<int> old = ElementIds(map);
      // With the journal emptied, entry i of the coming rebuild lines up with old[i].
      m_calls.clear();
      map.OnReset();
      ASSERT_GE(m_calls.size(), old.size());
      for (std::size_t i = 0; i < old.size(); ++i) EXPECT_EQ(m_calls[i], "reset " + std::to_string(old[i]));
      std::size_t destroyed = 0;
      // Starts at the end, meaning no set-up seen yet. With old IDs 1, 2, 7, 8 and the calls reset
      // 1, 2, 7, 8, destroy 7, 8, init 1, 2, 9, it becomes 6 and destroyed becomes 2, which is 4 -
      // 2. A destroy after index 6 would fail the comparison below.
      std::size_t firstInit = m_calls.size();
      for (std::size_t i = old.size(); i < m_calls.size(); ++i) {
        if (m_calls[i].starts_with("init")) firstInit = std::min(firstInit, i);
        if (!m_calls[i].starts_with("destroy")) continue;
        ++destroyed;
        EXPECT_LT(i, firstInit) << m_calls[i] << " after the new elements were set up";
        // "destroy " is 8 characters long, so "destroy 12" leaves "12".
        const int id = std::stoi(m_calls[i].substr(8));
        EXPECT_NE(std::find(old.begin(), old.end(), id), old.end()) << m_calls[i] << " was never reset";
      }
      EXPECT_EQ(destroyed, old.size() - 2) << "all but the start and end scenery's elements";
      // Takes everything from the first set-up to the end, so a late reset or destroy, a repeated
      // set-up or a wrong order all make the lists differ.
      std::vector<std::string> inits(m_calls.begin() + static_cast<std::ptrdiff_t>(firstInit), m_calls.end());
      std::vector<std::string> expected;
      for (int id : ElementIds(map)) expected.push_back("init " + std::to_string(id));
      EXPECT_EQ(inits, expected);
      EXPECT_EQ(map.m_allElements[0]->GetInstanceID(), startElement);
      EXPECT_EQ(map.m_allElements[1]->GetInstanceID(), endElement);
    }
    EXPECT_THAT(log.Texts(engine::LogLevel::Error), ElementsAre()) << "every shipped piece measures";
    GameObject::DestroyImmediate(&map.GetGameObject());
  }
}

// Riders start 3 to 5 units into the start scenery and finish 4 units into the end scenery; at
// the riders' top speed of 6 units a second the race should last 30 to 60 seconds.
TEST_F(ShippedTrackTest, ARaceOnTheShippedLevelLastsHalfAMinuteToAMinute) {
  MapController& map = MakeMap();
  map.OnInit();
  for (int build = 0; build < 30; ++build) {
    // The limits allow a finish between z = 184 and z = 364, since (184 - 4) / 6 = 30 and (364 -
    // 4) / 6 = 60. The 30 rounds measure the first track and 29 rebuilds.
    const float finish = map.m_PathItems[1]->GetTransform().Position().z;
    const float seconds = (finish - 4.0f) / 6.0f;
    EXPECT_GE(seconds, 30.0f);
    EXPECT_LE(seconds, 60.0f);
    map.OnReset();
  }
}

// The level's pieces carry every element, renderers, colliders on the race's layers, trigger
// volumes where the element reacts to triggers, and resolved references to them.
TEST_F(ShippedTrackTest, TheShippedPiecesCarryEveryElementOnTheRightLayers) {
  auto level = engine::Resources::Load<LevelSettings>("Levels/Level01");
  ASSERT_NE(level, nullptr);
  // The start and end scenery must stay at indexes 0 and 1, because the road check further down
  // recognises them by position.
  std::vector<const engine::ObjectTemplate*> pieces{level->StartBackgroundItem.Get().get(),
                                                    level->EndBackgroundItem.Get().get(), level->EndPathItem.Get().get()};
  for (const auto* list : {&level->NormalPathItemList, &level->ObstaclePathItemList, &level->BackgroundMapItemList})
    for (const auto& piece : *list) pieces.push_back(piece.Get().get());
  EXPECT_GE(level->BackgroundMapItemList.size(), 3u);
  EXPECT_GE(level->NormalPathItemList.size(), 4u);
  EXPECT_GE(level->ObstaclePathItemList.size(), 4u);

  // Clones: references inside a template resolve in the clone, as the generator uses them.
  std::set<std::string> elementKinds;
  for (const engine::ObjectTemplate* piece : pieces) {
    ASSERT_NE(piece, nullptr);
    SCOPED_TRACE(piece->ResourcePath());
    GameObject* clone = GameObject::Instantiate(piece->Root());
    // The lookup is on the clone's root, so an element placed only on a child object does not
    // count.
    const BaseElement* element = clone->GetComponent<BaseElement>();
    ASSERT_NE(element, nullptr) << "every piece is registered through its element";
    elementKinds.insert(element->GetTypeName());
    EXPECT_FALSE(clone->GetComponentsInChildren<engine::MeshRenderer>().empty());
    const auto colliders = clone->GetComponentsInChildren<engine::Collider>();
    EXPECT_FALSE(colliders.empty());
    for (const engine::Collider* collider : colliders) {
      const int layer = collider->GetGameObject().GetLayer();
      if (collider->IsTrigger()) {
        EXPECT_EQ(layer, static_cast<int>(LayerName::Trigger)) << collider->GetGameObject().GetName();
      } else {
        EXPECT_TRUE(layer == static_cast<int>(LayerName::BackGround) || layer == static_cast<int>(LayerName::Ground) ||
                    layer == static_cast<int>(LayerName::Enemy))
            << collider->GetGameObject().GetName() << " on layer " << layer;
      }
    }
    // The express box is excluded because riders set it off by running into a solid crate, so it
    // needs no trigger volume.
    const bool reactsToTriggers = dynamic_cast<const BaseTrigger*>(element) && !dynamic_cast<const ExpressBoxTrigger*>(element);
    if (reactsToTriggers) {
      EXPECT_TRUE(std::any_of(colliders.begin(), colliders.end(), [](auto* c) { return c->IsTrigger(); }));
    }
    if (const auto* jump = dynamic_cast<const JumpboardTile*>(element)) {
      ASSERT_TRUE(jump->m_addSpeedCollider);
      EXPECT_TRUE(jump->m_addSpeedCollider->IsTrigger());
      // A reference that still pointed into the template would pass the two checks above. Being
      // below the clone's root shows that it was resolved to the clone's own collider.
      EXPECT_TRUE(jump->m_addSpeedCollider->GetTransform().IsChildOf(clone->GetTransform()));
    }
    if (const auto* jump = dynamic_cast<const AddSpeedJumpboardTile*>(element)) {
      ASSERT_TRUE(jump->m_addSpeedCollider);
      ASSERT_TRUE(jump->m_jumpCollider);
      EXPECT_NE(jump->m_addSpeedCollider.Get(), jump->m_jumpCollider.Get());
      EXPECT_TRUE(jump->m_addSpeedCollider->GetTransform().IsChildOf(clone->GetTransform()));
      EXPECT_GT(jump->m_speedData.m_speed, 0.0f);
      EXPECT_TRUE(jump->m_speedData.HasCurve());
    }
    if (const auto* band = dynamic_cast<const AccelerateBandTrigger*>(element)) {
      EXPECT_GT(band->m_speedData.m_speed, 0.0f);
      EXPECT_TRUE(band->m_speedData.HasCurve());
    }
    if (const auto* cover = dynamic_cast<const ManholeCoverTrigger*>(element)) {
      EXPECT_LT(cover->m_speedData.m_speed, 0.0f) << "a manhole cover brakes";
      EXPECT_TRUE(cover->m_speedData.HasCurve());
    }
    if (auto* box = clone->GetComponent<ExpressBoxTrigger>()) {
      // No map sets this clone up, and the list of loose parts is filled by OnInit, so it is
      // called by hand before counting.
      box->OnInit();
      EXPECT_GE(box->m_rigidboys.size(), 3u) << "loose parts";
    }
    const bool ground = std::any_of(colliders.begin(), colliders.end(), [](auto* c) {
      return !c->IsTrigger() && c->GetGameObject().GetLayer() == static_cast<int>(LayerName::Ground);
    });
    // Compares template pointers, as the clone is a different object. Path pieces that are not
    // scenery need no ground collider of their own.
    const bool scenery = piece == pieces[0] || piece == pieces[1] ||
                         std::any_of(level->BackgroundMapItemList.begin(), level->BackgroundMapItemList.end(),
                                     [&](const auto& p) { return p.Get().get() == piece; });
    if (scenery) {
      EXPECT_TRUE(ground) << "the road riders drive on";
    }
    GameObject::DestroyImmediate(clone);
  }
  EXPECT_THAT(elementKinds, ::testing::IsSupersetOf({"TileDefault", "JumpboardTile", "AddSpeedJumpboardTile",
                                                     "AccelerateBandTrigger", "ManholeCoverTrigger", "ExpressBoxTrigger",
                                                     "FireHydrantEnemy", "FinishedTrigger"}));
}

// Rebuilds of the shipped level between frames leave exactly the pieces of the current track.
TEST_F(ShippedTrackTest, RebuildsInSteadyStateLeaveNothingBehind) {
  MapController& map = MakeMap();
  // Taken before OnInit, so it holds the map object and whatever else the scene has, but no track
  // pieces.
  const SceneCounts empty = CountScene();
  auto excess = [&] {
    std::size_t objects = empty.objects, colliders = empty.colliders;
    std::vector<const GameObject*> pieces{map.m_StartBackgroundItem.Get(), map.m_EndBackgroundItem.Get()};
    for (const auto& item : map.m_BackgroundMapItems) pieces.push_back(item.Get());
    for (const auto& item : map.m_PathItems) pieces.push_back(item.Get());
    for (const GameObject* piece : pieces) {
      piece->ForEachInTree([&](GameObject&) { ++objects; });
      colliders += piece->GetComponentsInChildren<engine::Collider>().size();
    }
    const SceneCounts now = CountScene();
    // The counts are unsigned, so they are converted before subtracting: 3 present against 5
    // expected gives -2 rather than a huge number. Positive means leftovers, negative means pieces
    // lost.
    return std::pair{static_cast<long>(now.objects) - static_cast<long>(objects),
                     static_cast<long>(now.colliders) - static_cast<long>(colliders)};
  };
  map.OnInit();
  RunFrame();
  map.OnReset();
  RunFrame();
  EXPECT_EQ(excess(), std::pair(0L, 0L)) << "objects and colliders beyond the current track, after one rebuild";
  EXPECT_EQ(map.m_allColliders.size(), RegisteredColliderCount(map));
  // One rebuild has already been made above, so 99 more make 100.
  for (int i = 0; i < 99; ++i) {
    map.OnReset();
    RunFrame();
  }
  EXPECT_EQ(excess(), std::pair(0L, 0L)) << "after 100 rebuilds";
  EXPECT_EQ(map.m_allColliders.size(), RegisteredColliderCount(map));
}

// The same with one shape of track every time, so the totals themselves must match.
TEST_F(ShippedTrackTest, RebuildsOfAFixedShapeLeaveTheSameCounts) {
  // MakeMap takes a plain function pointer, so this lambda cannot capture anything.
  MapController& map = MakeMap([](LevelSettings& level) {
    // The same piece twice: whichever entry the generator picks, the background adds the same
    // number of objects.
    level.BackgroundMapItemList = {level.BackgroundMapItemList[0], level.BackgroundMapItemList[0]};
    // The parcel box only: its loose parts are rigid bodies.
    for (const auto& piece : level.ObstaclePathItemList)
      if (piece.Path().ends_with("/ParcelBox")) level.NormalPathItemList = {piece};
    // Emptied only after the loop, which takes the parcel box from this very list.
    level.ObstaclePathItemList = {};
    // Equal limits leave a single possible interval, so the number of path pieces cannot vary
    // between rebuilds.
    level.PathItemMinInterval = level.PathItemMaxInterval = 4.0f;
  });
  map.OnInit();
  map.OnReset();
  RunFrame();
  const SceneCounts afterOne = CountScene();
  for (int i = 0; i < 99; ++i) {
    map.OnReset();
    RunFrame();
  }
  const SceneCounts afterHundred = CountScene();
  EXPECT_EQ(afterHundred.objects, afterOne.objects);
  EXPECT_EQ(afterHundred.colliders, afterOne.colliders);
  EXPECT_EQ(afterHundred.rigidbodies, afterOne.rigidbodies);
  // Equal counts would prove little if there were no rigid bodies at all, so this makes sure that
  // parcel boxes with loose parts really are on the track.
  EXPECT_GT(afterOne.rigidbodies, 10u);
}

}  // namespace
