/*
 * Sets up and drives each HTTP test on a single thread. The constructor builds the service object
 * and an empty download folder, then the test alternates engine frames with short sleeps until a
 * condition holds. Requests advance only while frames run, so a test must pump frames before it
 * checks a result or reads a downloaded file.
 */
#include "HttpTest.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/platform/FrameInput.h"
#include "engine/web/WebClient.h"

namespace {

constexpr auto kGuard = std::chrono::seconds(20);

}  // namespace

HttpTest::HttpTest() {
  m_object = engine::GameObject::Create("Http");
  m_http = m_object->AddComponent<HttpManager>();
  // Short enough that refused, stalled and dead requests end within a second or two.
  engine::WebRequestSettings settings;
  settings.connectTimeoutSeconds = 2.0;
  settings.lowSpeedTimeSeconds = 1;
  m_http->SetRequestSettings(settings);

  // Test programs may run in parallel: the folder carries the process id.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  m_folder = std::filesystem::path(::testing::TempDir()) /
             ("http-" + std::string(test->test_suite_name()) + "-" + test->name() + "-" + std::to_string(::getpid()));
  // Process ids get reused, so a folder of the same name may remain from an earlier run; a missing
  // one is no error here.
  std::filesystem::remove_all(m_folder);
  std::filesystem::create_directories(m_folder);
}

HttpTest::~HttpTest() {
  // With an error code remove_all reports failure instead of throwing, which would end the program
  // from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_folder, ignored);
}

void HttpTest::RunFrame() {
  m_engine.RunFrame(engine::FrameInput{});
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HttpTest::RunFramesUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + kGuard;
  // The condition is tested first, so one that already holds runs no frame.
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      // Records a non-fatal failure: the caller carries on after the return and must not assume
      // the condition holds.
      ADD_FAILURE() << "gave up waiting after 20 s";
      return;
    }
    RunFrame();
  }
}

void HttpTest::RunUntilIdle() {
  RunFramesUntil([] { return engine::WebClient::Main().PendingCount() == 0; });
  for (int i = 0; i < 3; ++i) RunFrame();
}

std::string HttpTest::ReadFile(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> HttpTest::FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // Not recursive: a subfolder adds its own name only. A missing folder throws.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}
