/*
 * Sends web requests to a loopback HTTP server and checks them from both ends: what the request
 * reports and what the server received. A test first registers handlers by path, then builds
 * requests from m_settings and either lets SendAndRun finish them or calls Send and polls m_client
 * itself, which gives control between start and completion. Completion callbacks are expected from
 * Poll, not from Send. ParseMultipart and Quoted take the recorded body of a form post apart so
 * that its sections can be compared with those sent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "WebTest.h"
#include "engine/log/LogRecorder.h"

namespace {

using engine::WebFormSection;
using engine::WebRequest;
using engine::WebResult;
using Response = TestHttpServer::Response;

// The length comes from the view, so a NUL inside a std::string survives; a bare literal ends at
// its first NUL.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// hasFileName is kept apart from fileName because Quoted returns an empty string both for a
// missing key and for an empty value.
struct FormPart {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string data;
  bool hasFileName = false;
};

// Returns the text between the quotes after the first key=", or an empty string if the key is
// absent. The search for name=" also matches the tail of filename=", so a part's name must stand
// before its file name.
std::string Quoted(const std::string& headers, const std::string& key) {
  const std::string marker = key + "=\"";
  const auto at = headers.find(marker);
  if (at == std::string::npos) return {};
  const auto begin = at + marker.size();
  // Without a closing quote the length becomes huge and substr clamps it to the end of the
  // headers.
  return headers.substr(begin, headers.find('"', begin) - begin);
}

// Splits a multipart/form-data body by the boundary its Content-Type names, as a server would.
std::vector<FormPart> ParseMultipart(const TestHttpServer::Request& request) {
  const std::string type = request.Header("content-type");
  const std::string boundaryKey = "boundary=";
  const auto keyAt = type.find(boundaryKey);
  if (keyAt == std::string::npos) return {};
  // Everything after "boundary=" is taken, so the boundary must be the last parameter and
  // unquoted: boundary=abc gives the delimiter --abc.
  const std::string delimiter = "--" + type.substr(keyAt + boundaryKey.size());
  const std::string& body = request.body;

  std::vector<FormPart> parts;
  std::size_t at = body.find(delimiter);
  while (at != std::string::npos) {
    at += delimiter.size();
    if (body.compare(at, 2, "--") == 0) break;  // closing delimiter
    at += 2;                                     // CRLF after the delimiter
    // A blank line ends the part's headers; without one the part is incomplete and parsing stops
    // with the parts found so far.
    const auto headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string::npos) break;
    const std::string headers = body.substr(at, headersEnd - at);
    const auto dataStart = headersEnd + 4;
    // The CRLF before a delimiter belongs to the delimiter, so it is searched for as well and
    // stays out of the data. For an empty part the match is at dataStart itself, giving a length
    // of 0.
    const auto next = body.find("\r\n" + delimiter, dataStart);
    if (next == std::string::npos) break;
    FormPart part;
    part.name = Quoted(headers, "name");
    part.hasFileName = headers.find("filename=\"") != std::string::npos;
    part.fileName = Quoted(headers, "filename");
    const std::string typeKey = "Content-Type: ";
    const auto typeAt = headers.find(typeKey);
    if (typeAt != std::string::npos) {
      // The last header line has no CRLF of its own here, since it was cut off with the blank
      // line; the type then runs to the end.
      const auto typeEnd = headers.find("\r\n", typeAt);
      part.contentType = headers.substr(typeAt + typeKey.size(), typeEnd == std::string::npos ? std::string::npos
                                                                                               : typeEnd - typeAt - typeKey.size());
    }
    part.data = body.substr(dataStart, next - dataStart);
    parts.push_back(std::move(part));
    // Skips only the CRLF, leaving `at` on the delimiter that the top of the loop steps over.
    at = next + 2;
  }
  return parts;
}

// GoogleTest builds a new fixture for each test, so handlers, recorded requests and changes to
// m_settings do not carry over to the next one.
class WebRequestTest : public WebTest {};

TEST_F(WebRequestTest, StatusCodesSetTheFlagsAndKeepTheBody) {
  struct Case {
    int status;
    WebResult result;
    std::string error;
  };
  // Of these statuses only the 2xx ones are a success. An error status is still a complete answer,
  // so its body and a progress of 1 are expected as well.
  const std::vector<Case> cases = {
      {200, WebResult::Success, ""},
      {204, WebResult::Success, ""},  // a plain request may be answered with nothing
      {302, WebResult::ProtocolError, "HTTP 302 is a redirect that was not followed"},  // no Location
      {304, WebResult::ProtocolError, "HTTP 304 (not modified) carries no content"},
      {404, WebResult::ProtocolError, "HTTP error 404"},
      {500, WebResult::ProtocolError, "HTTP error 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string path = "/status" + std::to_string(c.status);
    // 204 and 304 answers have no body.
    const std::string body = c.status == 204 || c.status == 304 ? "" : "answer " + std::to_string(c.status);
    // The handler refers to this iteration's body. That works because each status has its own
    // path, requested only before the iteration ends.
    m_server.Handle(path, [&](const auto&) { return Response::Text(c.status, body); });

    WebRequest request = WebRequest::Get(m_server.Url(path), m_settings);
    SendAndRun(request);

    EXPECT_EQ(request.Result(), c.result);
    EXPECT_EQ(request.ResponseCode(), c.status);
    // The two flags exclude each other: an answer with a bad status is an HTTP error, never a
    // network error.
    EXPECT_EQ(request.IsHttpError(), c.result == WebResult::ProtocolError);
    EXPECT_FALSE(request.IsNetworkError());
    EXPECT_EQ(request.Error(), c.error);
    EXPECT_EQ(request.Text(), body);
    EXPECT_EQ(request.DownloadProgress(), 1.0f);
  }
}

// Each case ends in ConnectionError even when a status line did arrive, so ResponseCode alone does
// not tell whether a request succeeded.
TEST_F(WebRequestTest, FailuresWithoutAUsableAnswerAreNetworkErrors) {
  m_server.Handle("/stall", [](const auto&) {
    Response response = Response::Text(200, "too late");
    // Longer than the 20 s guard of PollUntil, so the request can finish in time only through its
    // own low-speed time-out.
    response.stallSeconds = 30.0;
    return response;
  });
  m_server.Handle("/stall-mid-body", [](const auto&) {
    Response response = Response::Text(200, std::string(4000, 'x'));
    response.splitAt = 1;  // libcurl averages speed over seconds: more bytes would delay the time-out
    response.midBodyStallSeconds = 30.0;
    return response;
  });
  m_server.Handle("/truncated", [](const auto&) {
    Response response = Response::Text(200, "only ten b");
    // Ten bytes are sent where 1000 are announced, hence the "990 bytes remaining" in the expected
    // error.
    response.announcedLength = 1000;
    return response;
  });
  m_server.Handle("/loop", [](const auto&) { return Response::Redirect(302, "/loop"); });
  m_server.Handle("/to-file", [](const auto&) { return Response::Redirect(302, "file:///etc/hostname"); });

  struct Case {
    std::string name;
    std::string url;
    // 0 where no HTTP answer came at all, otherwise the status received before the failure, such
    // as 200 for a body that stalls.
    long responseCode;
    // Only a fragment is compared; "onnect" fits the word with either a capital or a small first
    // letter.
    std::string errorContains;
  };
  const std::vector<Case> cases = {
      {"refused", TestHttpServer::RefusedUrl(), 0, "onnect"},
      {"stalls before answering", m_server.Url("/stall"), 0, "too slow"},
      {"stalls mid-body", m_server.Url("/stall-mid-body"), 200, "too slow"},
      {"cut short", m_server.Url("/truncated"), 200, "990 bytes remaining"},
      {"redirect loop", m_server.Url("/loop"), 302, "redirects"},
      {"redirect to a local file", m_server.Url("/to-file"), 302, "file"},
      {"local file asked for", "file:///etc/hostname", 0, "file"},
  };
  // Makes the loop case end after a few hops; the redirect to a local file needs just one, so it
  // fails for its scheme and not for the limit.
  m_settings.maxRedirects = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created before the request is sent and anew for each case, so that the failure message is
    // looked for in this case's log.
    engine::LogRecorder log;
    WebRequest request = WebRequest::Get(c.url, m_settings);
    SendAndRun(request);

    EXPECT_EQ(request.Result(), WebResult::ConnectionError);
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_FALSE(request.IsHttpError());
    EXPECT_EQ(request.ResponseCode(), c.responseCode);
    EXPECT_NE(request.Error().find(c.errorContains), std::string::npos) << request.Error();
    EXPECT_TRUE(log.Contains("Web request GET " + c.url + " failed: " + request.Error()));
  }
}

TEST_F(WebRequestTest, RedirectsAreFollowedUpToTheLimit) {
  m_server.Handle("/old", [](const auto&) { return Response::Redirect(302, "/new"); });
  m_server.Handle("/new", [](const auto&) { return Response::Text(200, "arrived"); });

  WebRequest followed = WebRequest::Get(m_server.Url("/old"), m_settings);
  SendAndRun(followed);
  EXPECT_EQ(followed.Result(), WebResult::Success);
  EXPECT_EQ(followed.ResponseCode(), 200);
  EXPECT_EQ(followed.Text(), "arrived");
  // The count covers the whole test: it is 1 here and must still be 1 after the second request,
  // which shows that the second never went on to /new.
  EXPECT_EQ(m_server.RequestCount("/new"), 1);

  // With no redirects allowed the 302 is the answer, and it is not the resource.
  m_settings.maxRedirects = 0;
  // Built after the limit was changed, because the settings are handed over when the request is
  // created.
  WebRequest unfollowed = WebRequest::Get(m_server.Url("/old"), m_settings);
  SendAndRun(unfollowed);
  EXPECT_EQ(unfollowed.Result(), WebResult::ProtocolError);
  EXPECT_TRUE(unfollowed.IsHttpError());
  EXPECT_EQ(unfollowed.ResponseCode(), 302);
  EXPECT_EQ(m_server.RequestCount("/new"), 1);
}

TEST_F(WebRequestTest, MultipartPostSendsEveryPart) {
  m_server.Handle("/form", [](const auto&) { return Response::Text(200, "stored"); });
  // Bytes that would break a naive encoder: NUL, CR LF and something like a delimiter.
  const std::string binary("\x89PNG\0\r\n--not-a-boundary\r\n\xff", 27);
  // Covers a plain field, an empty one, a file with a given type and a file whose type is left
  // out.
  std::vector<WebFormSection> form = {
      WebFormSection::Field("name", "Rider One"),
      WebFormSection::Field("empty", ""),
      WebFormSection::File("avatar", "face.png", Bytes(binary), "image/png"),
      WebFormSection::File("log", "race.txt", Bytes("lap 1\nlap 2\n")),
  };

  WebRequest request = WebRequest::Post(m_server.Url("/form"), form, m_settings);
  SendAndRun(request);
  ASSERT_EQ(request.Result(), WebResult::Success) << request.Error();
  EXPECT_EQ(request.Text(), "stored");
  EXPECT_EQ(request.UploadProgress(), 1.0f);

  const std::vector<TestHttpServer::Request> received = m_server.Requests();
  // Stops the test on failure, since the checks below index into the list.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  // rfind with position 0 can match only at the start, so this is a prefix test; the boundary
  // after it varies.
  EXPECT_EQ(received[0].Header("content-type").rfind("multipart/form-data; boundary=", 0), 0u);
  // libcurl can announce a body with "Expect: 100-continue" and wait for the server's consent; no
  // such header may be sent here.
  EXPECT_FALSE(received[0].HasHeader("expect"));
  const std::vector<FormPart> parts = ParseMultipart(received[0]);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].name, "name");
  EXPECT_EQ(parts[0].data, "Rider One");
  // A plain field must carry neither a file name nor a content type, or a server could take it for
  // a file.
  EXPECT_FALSE(parts[0].hasFileName);
  EXPECT_EQ(parts[0].contentType, "");
  EXPECT_EQ(parts[1].name, "empty");
  EXPECT_EQ(parts[1].data, "");
  EXPECT_EQ(parts[2].name, "avatar");
  EXPECT_EQ(parts[2].fileName, "face.png");
  EXPECT_EQ(parts[2].contentType, "image/png");
  // Comparing the whole string also checks its length, so a body cut at the NUL or at the inner
  // CRLF would fail.
  EXPECT_EQ(parts[2].data, binary);
  EXPECT_EQ(parts[3].name, "log");
  EXPECT_EQ(parts[3].fileName, "race.txt");
  EXPECT_EQ(parts[3].contentType, "text/plain");  // libcurl guesses from the extension
  EXPECT_EQ(parts[3].data, "lap 1\nlap 2\n");

  // An empty form is still a POST.
  WebRequest empty = WebRequest::Post(m_server.Url("/form"), {}, m_settings);
  SendAndRun(empty);
  EXPECT_EQ(empty.Result(), WebResult::Success) << empty.Error();
  ASSERT_EQ(m_server.Requests().size(), 2u);
  EXPECT_EQ(m_server.Requests()[1].method, "POST");
  EXPECT_EQ(m_server.Requests()[1].body, "");
}

TEST_F(WebRequestTest, PutUploadsTheRawBytesWithTheGivenContentType) {
  m_server.Handle("/echo", [](const TestHttpServer::Request& r) { return Response::Text(200, r.body); });
  m_server.Handle("/reject", [](const auto&) { return Response::Text(500, "disk full"); });
  // A 307 must send the body again, from its start.
  m_server.Handle("/moved", [](const auto&) { return Response::Redirect(307, "/echo"); });

  struct Case {
    std::string path;
    std::string contentType;
    long status;
  };
  // The cases vary one thing at a time: no content type, a given one, a redirected upload and a
  // rejected one.
  const std::vector<Case> cases = {
      {"/echo", "", 200},
      {"/echo", "application/json", 200},
      {"/moved", "application/octet-stream", 200},
      {"/reject", "application/octet-stream", 500},
  };
  // The explicit length of 12 (4 + 1 + 4 + 2 + 1) is needed because the constructor without it
  // would stop at the NUL after "save".
  const std::string body("save\0data\r\n\xfe", 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.contentType);
    // The number of requests per case differs, as /moved leads to two, so the test remembers the
    // count and looks at the last request.
    const std::size_t before = m_server.Requests().size();
    WebRequest request = WebRequest::Put(m_server.Url(c.path), Bytes(body), c.contentType, m_settings);
    SendAndRun(request);

    EXPECT_EQ(request.ResponseCode(), c.status);
    EXPECT_EQ(request.Failed(), c.status >= 400);
    const std::vector<TestHttpServer::Request> received = m_server.Requests();
    // Makes sure that back() is a request of this case and not one left from the case before.
    ASSERT_GT(received.size(), before);
    const TestHttpServer::Request& last = received.back();
    EXPECT_EQ(last.method, "PUT");
    EXPECT_EQ(last.body, body);
    // An empty content type means that no header is sent at all, not a header with an empty value.
    EXPECT_EQ(last.HasHeader("content-type"), !c.contentType.empty());
    EXPECT_EQ(last.Header("content-type"), c.contentType);
    // /echo returns what it received, so this checks the bytes in both directions; /reject answers
    // with a text of its own.
    if (c.status == 200) {
      EXPECT_EQ(request.Text(), body);
    }
  }
}

TEST_F(WebRequestTest, TwoRequestsStartedInTheSameFrameEachCompleteOnce) {
  // /a answers only once /b has arrived too, so both are in flight at once.
  m_server.Handle("/a", [this](const auto&) {
    // If the client ran the requests one after the other, the wait would expire after 5 s and the
    // text would be "a alone".
    return Response::Text(200, m_server.WaitForRequest("/b", 5.0) ? "a, b was there" : "a alone");
  });
  m_server.Handle("/b", [](const auto&) { return Response::Text(200, "b"); });

  WebRequest a = WebRequest::Get(m_server.Url("/a"), m_settings);
  WebRequest b = WebRequest::Get(m_server.Url("/b"), m_settings);
  int aCalls = 0, bCalls = 0;
  a.SetCompletionCallback([&] { ++aCalls; });
  b.SetCompletionCallback([&] { ++bCalls; });
  SendAndRun({&a, &b});
  // Polling goes on after both are done, because a completion delivered twice would show only in a
  // later frame.
  for (int frame = 0; frame < 10; ++frame) m_client.Poll();

  EXPECT_EQ(aCalls, 1);
  EXPECT_EQ(bCalls, 1);
  EXPECT_EQ(a.Text(), "a, b was there");
  EXPECT_EQ(b.Text(), "b");
  EXPECT_EQ(m_client.PendingCount(), 0u);
}

TEST_F(WebRequestTest, ARequestThatCannotStartFailsInTheNextPoll) {
  WebRequest request = WebRequest::Get(m_server.Url("/anything"), m_settings);
  // Passed on as it is, the CR LF would end this header and start a second one, so the request
  // must be refused before anything is sent.
  request.SetRequestHeader("X-Note", "one\r\nInjected: yes");
  int calls = 0;
  request.SetCompletionCallback([&] { ++calls; });
  request.Send(m_client);
  // Send leaves the failure for Poll to deliver, so a caller may rely on its callback not running
  // inside Send.
  EXPECT_FALSE(request.IsDone());

  m_client.Poll();
  EXPECT_TRUE(request.IsDone());
  EXPECT_EQ(calls, 1);
  // A request that could not be built has its own result, yet IsNetworkError holds for it too.
  EXPECT_EQ(request.Result(), WebResult::DataProcessingError);
  EXPECT_TRUE(request.IsNetworkError());
  EXPECT_NE(request.Error().find("X-Note"), std::string::npos) << request.Error();
  // The server saw nothing, so the header was rejected on the client's side.
  EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(WebRequestTest, CallbacksMayDestroyRequestsOfTheSamePoll) {
  // Two requests that fail at start complete in the same Poll; the first callback destroys both.
  auto first = std::make_unique<WebRequest>(WebRequest::Get(m_server.Url("/x"), m_settings));
  auto second = std::make_unique<WebRequest>(WebRequest::Get(m_server.Url("/y"), m_settings));
  // A colon separates a header's name from its value and cannot be part of the name, so both
  // requests fail at their start.
  first->SetRequestHeader("Bad:Name", "v");
  second->SetRequestHeader("Bad:Name", "v");
  int firstCalls = 0, secondCalls = 0;
  // The callback destroys the request that owns it and then still uses its captures. Poll must
  // therefore keep the callable alive until it returns, and must touch neither request afterwards.
  first->SetCompletionCallback([&] {
    ++firstCalls;
    first.reset();
    second.reset();
  });
  second->SetCompletionCallback([&] { ++secondCalls; });
  first->Send(m_client);
  second->Send(m_client);

  // One completion and not two: the second request is gone before its turn, so it is neither
  // counted nor called back.
  EXPECT_EQ(m_client.Poll(), 1);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(m_client.PendingCount(), 0u);
}

TEST_F(WebRequestTest, CancelledRequestsNeverCallBack) {
  m_server.Handle("/stall", [](const auto&) {
    Response response = Response::Text(200, "never");
    response.stallSeconds = 30.0;
    return response;
  });
  // Destroying a running request and aborting it must both silence the callback, but only an
  // aborted one can still be asked for its state.
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "aborted");
    auto request = std::make_unique<WebRequest>(WebRequest::Get(m_server.Url("/stall"), m_settings));
    int calls = 0;
    request->SetCompletionCallback([&] { ++calls; });
    // Both rounds use the same path, so the wait below compares with the earlier count instead of
    // with zero.
    const int seen = m_server.RequestCount("/stall");
    request->Send(m_client);
    // Waits until the server has the request, so that a transfer under way is cancelled and not
    // one still waiting to start.
    PollUntil([&] { return m_server.RequestCount("/stall") > seen; });

    if (destroy) {
      request.reset();
    } else {
      request->Abort();
      // Abort takes effect at once, with no Poll in between.
      EXPECT_TRUE(request->IsDone());
      EXPECT_TRUE(request->IsNetworkError());
      EXPECT_EQ(request->Error(), "request aborted");
    }
    EXPECT_EQ(m_client.PendingCount(), 0u);
    // A completion still queued at the time of the cancellation would come out in one of these
    // polls.
    for (int frame = 0; frame < 5; ++frame) m_client.Poll();
    EXPECT_EQ(calls, 0);
  }
}

TEST_F(WebRequestTest, ProgressFollowsTheBody) {
  // Lets the test decide when the second half of the body is sent, so the state at 50 % can be
  // checked without relying on timing.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  m_server.Handle("/half", [released](const auto&) {
    Response response = Response::Text(200, std::string(1000, 'p'));
    response.splitAt = 500;
    // The wait is limited so that a test that fails before releasing it does not block the handler
    // for good.
    response.midBody = [released] { released.wait_for(std::chrono::seconds(10)); };
    return response;
  });

  WebRequest request = WebRequest::Get(m_server.Url("/half"), m_settings);
  request.Send(m_client);
  EXPECT_EQ(request.DownloadProgress(), 0.0f);
  // Uses >= so that the wait also ends if too much arrives; the exact amount is checked
  // afterwards.
  PollUntil([&] { return request.DownloadedBytes() >= 500; });
  EXPECT_FALSE(request.IsDone());
  EXPECT_EQ(request.DownloadedBytes(), 500u);
  // 500 of the 1000 bytes announced.
  EXPECT_FLOAT_EQ(request.DownloadProgress(), 0.5f);

  // Must come after the checks at half way, since the rest of the body may arrive from here on.
  release->set_value();
  PollUntil([&] { return request.IsDone(); });
  EXPECT_EQ(request.Result(), WebResult::Success);
  EXPECT_EQ(request.DownloadProgress(), 1.0f);
  EXPECT_EQ(request.Data().size(), 1000u);
}

// The request outlives its client here, so the client's destructor has to finish it and leave it
// readable.
TEST_F(WebRequestTest, AClientShutDownEndsItsRunningRequests) {
  m_server.Handle("/stall", [](const auto&) {
    Response response = Response::Text(200, "never");
    response.stallSeconds = 30.0;
    return response;
  });
  WebRequest request = WebRequest::Get(m_server.Url("/stall"), m_settings);
  int calls = 0;
  request.SetCompletionCallback([&] { ++calls; });
  {
    // The inner scope ends the client's life while the answer is still stalled.
    engine::WebClient shortLived;
    request.Send(shortLived);
    // PollUntil would poll m_client and not this client, so the loop has a time limit of its own.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_server.RequestCount("/stall") == 0 && std::chrono::steady_clock::now() < giveUp) shortLived.Poll();
    // Shows that the request was running when the client went away, and not merely queued.
    ASSERT_EQ(m_server.RequestCount("/stall"), 1);
  }
  EXPECT_TRUE(request.IsDone());
  EXPECT_EQ(request.Result(), WebResult::ConnectionError);
  EXPECT_EQ(request.Error(), "web client shut down");
  // Shutting down gives no callback, so the owner learns of the end only by asking the request.
  EXPECT_EQ(calls, 0);
}

}  // namespace
