#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "framework/HttpManager.h"
#include "tests/support/TestHttpServer.h"

// Fixture of the HTTP service tests: a loopback server and a real engine whose frames drive the
// service's routines and the engine's web client, as in the game.
class HttpTest : public ::testing::Test {
 protected:
  HttpTest();
  ~HttpTest() override;

  // One frame of 1/60 s, then a short real pause so the server threads get to answer.
  void RunFrame();
  // Runs frames until the predicate holds; fails the test after 20 s.
  void RunFramesUntil(const std::function<bool()>& done);
  // Runs frames until the engine's web client has no request left, then a few more, so that a
  // callback that was going to come has had every chance to.
  void RunUntilIdle();

  static std::string ReadFile(const std::filesystem::path& path);
  // The names in a folder, in directory order.
  static std::vector<std::string> FileNames(const std::filesystem::path& folder);

  // Declared before the engine: requests still in flight at the end are cancelled while the
  // server is there.
  TestHttpServer m_server;
  engine::Engine m_engine;
  engine::GameObject* m_object = nullptr;
  engine::Ref<HttpManager> m_http;
  // An empty folder of this test's own for downloads, removed afterwards.
  std::filesystem::path m_folder;
};
