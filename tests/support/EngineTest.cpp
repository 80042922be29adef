/*
 * Gives each test an engine over a private temporary folder. The constructor makes the folder,
 * points the resource roots at it and then builds the engine; the destructor undoes this in
 * reverse.
 */
#include "EngineTest.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "engine/assets/ResourceRoots.h"
#include "engine/platform/FrameInput.h"

namespace {

std::filesystem::path MakeTemporaryRoot() {
  static std::atomic<int> counter{0};
  auto root = std::filesystem::temp_directory_path() /
              ("bikerace-engine-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // The process id and counter name the folder, so the second one of process 4321 ends in
  // "-4321-1". Leftovers of an earlier process with the same id are cleared here.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  return root;
}

}  // namespace

EngineTest::EngineTest(engine::EngineSettings settings) : m_root(MakeTemporaryRoot()) {
  // Only the test's folder: shipped resources must not satisfy a lookup by accident.
  engine::ResourceRoots::Set({m_root});
  m_engine = std::make_unique<engine::Engine>(settings);
}

EngineTest::~EngineTest() {
  m_engine.reset();
  engine::ResourceRoots::ResetToDefaults();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_root, ignored);
}

void EngineTest::WriteFile(const std::string& relativePath, std::string_view text) const {
  const auto path = m_root / relativePath;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string EngineTest::FilePath(const std::string& relativePath) const { return (m_root / relativePath).string(); }

void EngineTest::RunFrame(float deltaSeconds) {
  engine::FrameInput frame;
  frame.deltaSeconds = deltaSeconds;
  m_engine->RunFrame(frame);
}

void EngineTest::RunFrames(int count, float deltaSeconds) {
  for (int i = 0; i < count; ++i) RunFrame(deltaSeconds);
}

void EngineTest::RestartEngine(engine::EngineSettings settings) {
  // Without this reset, the new engine would be built while the old one still lives.
  m_engine.reset();
  m_engine = std::make_unique<engine::Engine>(settings);
}
