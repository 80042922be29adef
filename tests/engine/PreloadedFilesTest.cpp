/*
 * Checks a store of file contents that sits in front of the disk for asset and scene loads. The
 * fixture writes four files; a test copies some into the store by full path, then loads by
 * resource path or scene name and looks at which contents came back. The store is reached through
 * static calls and outlives an engine restart, so the fixture empties it after each test. The last
 * test covers the recording side, which lists the files that loads resolved.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/assets/DataAsset.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/PreloadedFiles.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/TextAsset.h"
#include "engine/log/LogRecorder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::PreloadedFiles;
using engine::Resources;
using engine::TextAsset;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Course : public engine::DataAsset {
 public:
  void Describe(engine::FieldVisitor& v) override { v("m_length", m_length); }
  static const engine::AssetType& StaticAssetType() { return engine::DataAssetType<Course>("Course"); }
  float m_length = 0.0f;
};

class PreloadedFilesTest : public EngineTest {
 protected:
  PreloadedFilesTest() {
    WriteFile("Data/Notes.txt", "preloaded notes");
    WriteFile("Data/Course.json", R"({"m_length": 800})");
    WriteFile("Prefab/Bench.json", R"({"name": "PreloadedBench"})");
    WriteFile("Scenes/Street.json", R"({"objects": [{"name": "PreloadedStreet"}]})");
  }
  // Entries are not tied to an engine, so without this they would still answer loads in the next
  // test.
  ~PreloadedFilesTest() override { PreloadedFiles::Clear(); }

  // Takes the contents as they are on disk at this moment. A failed assertion here returns from
  // this helper only; the calling test goes on.
  void Preload(const std::string& relativePath) {
    std::string error;
    ASSERT_TRUE(PreloadedFiles::Add(FilePath(relativePath), error)) << error;
  }
  // What the disk says from now on; a load that reads it shows "disk".
  void ChangeOnDisk() {
    WriteFile("Data/Notes.txt", "disk notes");
    WriteFile("Data/Course.json", R"({"m_length": 1})");
    WriteFile("Prefab/Bench.json", R"({"name": "DiskBench"})");
    WriteFile("Scenes/Street.json", R"({"objects": [{"name": "DiskStreet"}]})");
  }
  // A null or empty scene gives "(none)", so a failed load shows up as a readable mismatch instead
  // of a null dereference.
  static std::string RootName(const engine::Scene* scene) {
    return scene && !scene->Roots().empty() ? scene->Roots().front()->GetName() : "(none)";
  }
};

TEST_F(PreloadedFilesTest, EveryKindOfLoadTakesThePreloadedFileOverTheDisk) {
  // Preloading has to come before the rewrite below, or the store would hold the disk versions and
  // the test could not tell the two sources apart.
  for (const char* file : {"Data/Notes.txt", "Data/Course.json", "Prefab/Bench.json", "Scenes/Street.json"}) Preload(file);
  ChangeOnDisk();

  auto notes = Resources::Load<TextAsset>("Data/Notes");
  auto course = Resources::Load<Course>("Data/Course");
  auto bench = Resources::Load<engine::ObjectTemplate>("Prefab/Bench");
  ASSERT_NE(notes, nullptr);
  ASSERT_NE(course, nullptr);
  ASSERT_NE(bench, nullptr);
  EXPECT_EQ(notes->Text(), "preloaded notes");
  EXPECT_FLOAT_EQ(course->m_length, 800.0f);
  EXPECT_EQ(bench->Root().GetName(), "PreloadedBench");
  EXPECT_EQ(bench->FilePath(), FilePath("Prefab/Bench.json")) << "the asset still names its file";
  EXPECT_EQ(RootName(GetEngine().GetScenes().LoadScene("Street")), "PreloadedStreet");

  // The background worker's reads consult the same store.
  auto scene = GetEngine().GetScenes().LoadSceneAsync("Street", engine::LoadSceneMode::Additive);
  ASSERT_NE(scene, nullptr);
  // The load finishes across frames with work on another thread, so each unfinished frame sleeps 1
  // ms to give that thread time. The limit of 500 frames turns a load that hangs into a failure.
  for (int frame = 0; frame < 500 && !scene->IsDone(); ++frame) {
    RunFrame();
    if (!scene->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(scene->IsDone());
  EXPECT_EQ(RootName(scene->GetScene()), "PreloadedStreet");
}

TEST_F(PreloadedFilesTest, ASharedFileServesLoadAfterLoadWhole) {
  for (const char* file : {"Data/Notes.txt", "Prefab/Bench.json"}) Preload(file);
  // Each engine builds its own assets from the one preloaded copy, which no build may consume.
  for (int engineRun = 0; engineRun < 2; ++engineRun) {
    // The second load in the same engine must build the assets anew, which shows that the first
    // build left the stored contents intact.
    for (int load = 0; load < 2; ++load) {
      auto notes = Resources::Load<TextAsset>("Data/Notes");
      auto bench = Resources::Load<engine::ObjectTemplate>("Prefab/Bench");
      ASSERT_NE(notes, nullptr);
      ASSERT_NE(bench, nullptr);
      EXPECT_EQ(notes->Text(), "preloaded notes") << "engine " << engineRun << ", load " << load;
      EXPECT_EQ(bench->Root().GetName(), "PreloadedBench");
      // Both references have to go before the unload; an asset still held would stay cached and
      // the next load would not touch the store.
      notes.reset();
      bench.reset();
      Resources::UnloadUnusedAssets();
    }
    // Ends this engine's assets but not the store, so the second run loads without preloading
    // again.
    RestartEngine({});
  }
}

TEST_F(PreloadedFilesTest, DamagedAndMissingFilesFailAsTheyWouldFromTheDisk) {
  // Replaces the valid file from the fixture with JSON that breaks off before the value.
  WriteFile("Data/Course.json", R"({"m_length": )");
  std::string fromDisk;
  {
    // Each recorder lives in its own block, so the disk failure and the preloaded failure are
    // captured separately and can be compared.
    engine::LogRecorder log;
    EXPECT_EQ(Resources::Load<Course>("Data/Course"), nullptr);
    ASSERT_EQ(log.Texts().size(), 1u);
    fromDisk = log.Texts()[0];
  }
  EXPECT_THAT(fromDisk, HasSubstr(FilePath("Data/Course.json")));

  Preload("Data/Course.json");  // readable, so kept; the loader reports the parse
  {
    engine::LogRecorder log;
    EXPECT_EQ(Resources::Load<Course>("Data/Course"), nullptr);
    // Exactly one message with the same text: a preloaded file reports its path and parse error
    // just as a disk file does.
    EXPECT_THAT(log.Texts(), ElementsAre(fromDisk));
  }

  std::string error;
  EXPECT_FALSE(PreloadedFiles::Add(FilePath("Data/Missing.json"), error));
  EXPECT_THAT(error, HasSubstr(FilePath("Data/Missing.json")));
  EXPECT_EQ(PreloadedFiles::Find(FilePath("Data/Missing.json")), nullptr);
  // Only the damaged file counts; the failed Add left no entry behind.
  EXPECT_EQ(PreloadedFiles::Count(), 1u);
}

TEST_F(PreloadedFilesTest, RecordingListsEachFileLoadsResolvedOnceInOrder) {
  PreloadedFiles::Note(FilePath("Data/Before.json"));  // nobody records yet
  PreloadedFiles::StartRecording();
  WriteFile("Prefab/Holder.json", R"({"name": "Holder"})");
  ASSERT_NE(Resources::Load<engine::ObjectTemplate>("Prefab/Holder"), nullptr);
  ASSERT_NE(Resources::Load<TextAsset>("Data/Notes"), nullptr);
  ASSERT_NE(GetEngine().GetScenes().LoadScene("Street"), nullptr);
  // The notes were held only by a temporary inside the assertion, so this drops them from the
  // cache and the next load has to resolve the file again.
  Resources::UnloadUnusedAssets();
  ASSERT_NE(Resources::Load<TextAsset>("Data/Notes"), nullptr);  // read again, listed once
  EXPECT_EQ(Resources::Load<Course>("Data/Nowhere"), nullptr);    // resolves to no file
  EXPECT_THAT(PreloadedFiles::Recorded(),
              ElementsAre(FilePath("Prefab/Holder.json"), FilePath("Data/Notes.txt"), FilePath("Scenes/Street.json")));
}

}  // namespace
