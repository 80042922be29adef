#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "engine/web/WebClient.h"
#include "engine/web/WebRequest.h"
#include "tests/support/TestHttpServer.h"

// Fixture of the web tests: a loopback server, a client of the test's own and short time-outs.
class WebTest : public ::testing::Test {
 protected:
  WebTest();

  // Sends the requests on the test's client and polls it, as the frame loop does, until all are
  // done; fails the test if they are not done within 20 s.
  void SendAndRun(std::initializer_list<engine::WebRequest*> requests);
  void SendAndRun(engine::WebRequest& request) { SendAndRun({&request}); }
  // Polls until the predicate holds (same 20 s guard).
  void PollUntil(const std::function<bool()>& predicate);

  TestHttpServer m_server;
  engine::WebClient m_client;
  engine::WebRequestSettings m_settings;
};
