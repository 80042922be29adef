#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/app/Engine.h"

// Fixture of the engine tests: a fresh engine of the test's own whose resource roots are a
// temporary folder that the test fills with JSON documents.
class EngineTest : public ::testing::Test {
 protected:
  explicit EngineTest(engine::EngineSettings settings = {});
  ~EngineTest() override;

  // Writes `text` to ROOT/relativePath, making the folders on the way.
  void WriteFile(const std::string& relativePath, std::string_view text) const;
  // The absolute file path that loaders name in their error lines.
  std::string FilePath(const std::string& relativePath) const;

  // Runs frames of `deltaSeconds` real time each.
  void RunFrame(float deltaSeconds = 1.0f / 60.0f);
  void RunFrames(int count, float deltaSeconds = 1.0f / 60.0f);

  // Replaces the engine with a new one (the old one goes first, with all its objects).
  void RestartEngine(engine::EngineSettings settings);

  engine::Engine& GetEngine() { return *m_engine; }
  const std::filesystem::path& Root() const { return m_root; }

 private:
  std::filesystem::path m_root;
  std::unique_ptr<engine::Engine> m_engine;
};
