/*
 * Ends the web service, or just its routines, while requests are still open, and checks that no
 * callback runs afterwards and that a half-written download leaves nothing behind. The fixture's
 * stalling handlers keep requests in flight for 30 seconds, which gives a test time to act in the
 * middle of them. Tests that end a service several times make their own through NewService, while
 * the others use the fixture's. Counters captured by reference show which callbacks ran once
 * RunUntilIdle has returned.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "HttpTest.h"
#include "engine/web/WebClient.h"

namespace {

using Response = TestHttpServer::Response;
namespace fs = std::filesystem;

class HttpLifetimeTest : public HttpTest {
 protected:
  HttpLifetimeTest() {
    m_server.Handle("/ok", [](const auto&) { return Response::Text(200, "ok"); });
    m_server.Handle("/stall", [](const auto&) {
      Response response = Response::Text(200, "too late");
      response.stallSeconds = 30.0;
      return response;
    });
    // Half the body, then nothing: the download's temporary file is on disk meanwhile.
    m_server.Handle("/half", [](const auto&) {
      Response response = Response::Text(200, std::string(64 * 1024, 'n'));
      response.splitAt = 32 * 1024;
      response.midBodyStallSeconds = 30.0;
      return response;
    });
  }
  // Makes a second service on its own GameObject, so ending it leaves m_http alone. It takes over
  // m_http's request settings, so both services treat slow requests alike.
  HttpManager* NewService() {
    HttpManager* service = engine::GameObject::Create("Http")->AddComponent<HttpManager>();
    service->SetRequestSettings(m_http->RequestSettings());
    return service;
  }

  // Starts one request of every kind on the service; each callback counts into `calls`.
  void StartEveryKind(HttpManager& service, const fs::path& target, int& calls) {
    // Seven requests start below, and the test waits for exactly that many, so a kind added here
    // changes both sevens there. Only the file download uses /half, because it needs bytes
    // arriving to have a temporary file on disk.
    const std::string stall = m_server.Url("/stall");
    service.Get(stall, [&](engine::WebRequest&) { ++calls; });
    service.DownloadFile(m_server.Url("/half"), target.string(), [&](const auto&) { ++calls; });
    service.GetTexture(stall, [&](auto) { ++calls; });
    service.GetAssetBundle(stall, [&](auto) { ++calls; });
    service.GetAudioClip(stall, [&](auto) { ++calls; }, engine::AudioType::Wav);
    service.Post(stall, {engine::WebFormSection::Field("a", "b")}, [&](const auto&) { ++calls; });
    service.UploadByPut(stall, {1, 2, 3}, [&](bool) { ++calls; });
  }
};

TEST_F(HttpLifetimeTest, EndingTheServiceMidFlightCancelsItsRequestsWithoutCallingBack) {
  struct Case {
    std::string name;
    std::function<void(HttpManager&)> end;
  };
  const std::vector<Case> cases = {
      {"destroyed at the end of the frame", [](HttpManager& s) { engine::GameObject::Destroy(&s.GetGameObject()); }},
      {"destroyed at once", [](HttpManager& s) { engine::GameObject::DestroyImmediate(&s.GetGameObject()); }},
      {"routines stopped", [](HttpManager& s) { s.StopAllRoutines(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = m_folder / "profile.dat";
    std::ofstream(target, std::ios::binary) << "old profile";
    engine::Ref<HttpManager> service = NewService();
    int calls = 0;
    // The server's list keeps growing over the cases: with seven requests each, `before` is 0,
    // then 7, then 14.
    const std::size_t before = m_server.Requests().size();
    StartEveryKind(*service, target, calls);
    // Waits until all seven requests have reached the server and the folder holds two files,
    // profile.dat and the temporary one. Ending the service earlier could pass without anything
    // having been in flight.
    RunFramesUntil([&] { return m_server.Requests().size() == before + 7 && FileNames(m_folder).size() == 2; });
    ASSERT_EQ(engine::WebClient::Main().PendingCount(), 7u);

    // Destroy only takes effect at the end of a frame, so that case relies on the frames
    // RunUntilIdle runs next.
    c.end(*service);
    RunUntilIdle();  // every request went away with its routine
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ReadFile(target), "old profile");
    EXPECT_EQ(FileNames(m_folder), std::vector<std::string>{"profile.dat"});
  }
}

TEST_F(HttpLifetimeTest, ServiceWhoseRoutinesWereStoppedTakesNewRequests) {
  int stopped = 0;
  m_http->Get(m_server.Url("/stall"), [&](engine::WebRequest&) { ++stopped; });
  // Stops the first request before any frame has run, then reuses the same service straight away.
  m_http->StopAllRoutines();
  int calls = 0;
  // Adds 1 only for a 200, so a call with any other outcome leaves the count at 0 and fails the
  // test.
  m_http->Get(m_server.Url("/ok"), [&](engine::WebRequest& request) { calls += request.ResponseCode() == 200; });
  RunUntilIdle();
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(calls, 1);
}

TEST_F(HttpLifetimeTest, ACallbackMayDestroyTheServiceAndItsOtherRequestsEndUncalled) {
  int first = 0;
  int other = 0;
  m_http->Get(m_server.Url("/stall"), [&](engine::WebRequest&) { ++other; });
  m_http->Get(m_server.Url("/ok"), [&](engine::WebRequest&) {
    ++first;
    // Destroys the service from inside its own routine's callback. The counter is raised first,
    // and nothing captured is used after this call.
    engine::GameObject::DestroyImmediate(m_object);
  });
  RunUntilIdle();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(other, 0);
  // No line here assigns m_http; it reads as null because its component was destroyed.
  EXPECT_EQ(m_http, nullptr);
}

}  // namespace
