/*
 * Sends requests for the web tests and polls m_client about once a millisecond until a condition
 * holds or 20 s have passed.
 */
#include "WebTest.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto kGuard = std::chrono::seconds(20);

}  // namespace

WebTest::WebTest() {
  m_settings.connectTimeoutSeconds = 2.0;
  m_settings.lowSpeedTimeSeconds = 1;
}

void WebTest::PollUntil(const std::function<bool()>& predicate) {
  const auto giveUp = std::chrono::steady_clock::now() + kGuard;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      // Records the failure without ending the test, so the caller goes on with requests that may
      // be unfinished.
      ADD_FAILURE() << "gave up waiting after 20 s";
      return;
    }
    m_client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void WebTest::SendAndRun(std::initializer_list<engine::WebRequest*> requests) {
  // All are started before the first poll, so they can overlap.
  for (engine::WebRequest* request : requests) request->Send(m_client);
  PollUntil([&] {
    for (engine::WebRequest* request : requests) {
      if (!request->IsDone()) return false;
    }
    return true;
  });
}
