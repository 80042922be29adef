/*
 * Checks how loaded assets are cached, how a bad data asset is reported and when unused assets are
 * released. The cache keeps an entry for each asset type and path, and an asset stays as long as
 * something outside the cache holds it. The fixture builds a chain for this: a template whose
 * component refers to a text asset, so loading the template brings in both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AssetRef.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/log/LogRecorder.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Resources;
using engine::TextAsset;
using ::testing::ElementsAre;

// The reference keeps the text asset in use for as long as the component exists, in a template or
// in a clone.
class NoteHolder : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override { v("m_notes", m_notes); }
  engine::AssetRef<TextAsset> m_notes;
};

// Designer settings of a level, as a data asset.
class LevelSettings : public engine::DataAsset {
 public:
  void Describe(engine::FieldVisitor& v) override {
    v("m_length", m_length);
    v("m_name", m_name);
  }
  static const engine::AssetType& StaticAssetType() { return engine::DataAssetType<LevelSettings>("LevelSettings"); }
  float m_length = 0.0f;
  std::string m_name;
};

class ResourcesTest : public EngineTest {
 protected:
  ResourcesTest() {
    // The prefab names this type in its JSON, so the type has to be registered before the prefab
    // is loaded.
    engine::ComponentRegistry::Register<NoteHolder>("NoteHolder");
    WriteFile("Data/Notes.txt", "notes");
    WriteFile("Prefab/Holder.json", R"({"name": "Holder", "components": [{"type": "NoteHolder", "m_notes": "Data/Notes"}]})");
  }
};

TEST_F(ResourcesTest, LoadsAreCachedPerTypeAndPath) {
  auto first = Resources::Load<TextAsset>("Data/Notes");
  auto second = Resources::Load<TextAsset>("Data/Notes");
  ASSERT_NE(first, nullptr);
  // Compares pointers, not contents: the second load returns the same object.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->Text(), "notes");
  EXPECT_EQ(first->ResourcePath(), "Data/Notes");
  EXPECT_EQ(first->FilePath(), FilePath("Data/Notes.txt"));
  // The same file as another kind of asset is another entry.
  WriteFile("Data/Level.json", R"({"m_length": 1200, "m_name": "Coast"})");
  auto level = Resources::Load<LevelSettings>("Data/Level");
  auto levelText = Resources::Load<TextAsset>("Data/Level");
  ASSERT_NE(level, nullptr);
  ASSERT_NE(levelText, nullptr);
  EXPECT_FLOAT_EQ(level->m_length, 1200.0f);
  EXPECT_EQ(level->m_name, "Coast");
  // Three entries: the notes once, although loaded twice, and the level file once as settings and
  // once as text.
  EXPECT_EQ(GetEngine().GetResources().CachedCount(), 3u);
}

TEST_F(ResourcesTest, DataAssetErrorsNameTheFileAndTheField) {
  WriteFile("Data/Level.json", R"({"m_length": "long", "m_name": "Coast"})");
  engine::LogRecorder log;
  EXPECT_EQ(Resources::Load<LevelSettings>("Data/Level"), nullptr);
  // The failed load logs one message only, and the valid m_name does not rescue the asset: the
  // result is null.
  EXPECT_THAT(log.Texts(), ElementsAre(FilePath("Data/Level.json") + ": field \"m_length\": expected a number, found string"));
}

TEST_F(ResourcesTest, UnloadingUnusedAssetsKeepsWhatIsHeldAndFollowsAssetsHoldingAssets) {
  auto holder = Resources::Load<engine::ObjectTemplate>("Prefab/Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(GetEngine().GetResources().CachedCount(), 2u) << "the template and the notes it names";
  // The test holds the template and the template holds the notes, so nothing can go.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 0u);

  // A live clone holds the notes too: dropping the template leaves them.
  engine::GameObject* clone = engine::GameObject::Instantiate(holder->Root());
  holder.reset();
  // Only the template goes; the clone's component still refers to the notes.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  EXPECT_TRUE(GetEngine().GetResources().IsCached(TextAsset::StaticAssetType(), "Data/Notes"));

  // Drops the last reference to the notes, so the next unload frees that one remaining asset.
  engine::GameObject::DestroyImmediate(clone);
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  EXPECT_EQ(GetEngine().GetResources().CachedCount(), 0u);
}

TEST_F(ResourcesTest, UnloadingFollowsAChainOfAssetsInOneCall) {
  auto holder = Resources::Load<engine::ObjectTemplate>("Prefab/Holder");
  holder.reset();
  // Nothing holds the template, but the notes become unused only once it is gone. Getting 2 from a
  // single call means the unload looks again after releasing an asset.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 2u);
  auto again = Resources::Load<engine::ObjectTemplate>("Prefab/Holder");
  ASSERT_NE(again, nullptr) << "loads again after unloading";
}

}  // namespace
