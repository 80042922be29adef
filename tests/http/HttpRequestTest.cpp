/*
 * Checks the request side of the web service: which outcome a callback sees, when and on which
 * thread it runs, and which bytes a POST or PUT puts on the wire. The local server's handlers
 * decide each answer, and its request log or a capturing handler shows what was sent. Starting a
 * request only queues work, so each test runs frames with RunUntilIdle before it looks at results.
 * DescribeMultipart turns a form body into plain lines, so a whole form is compared as one string,
 * and PhaseProbe writes a journal from which the order within a frame is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HttpTest.h"
#include "engine/time/Time.h"
#include "engine/web/WebClient.h"

namespace {

using Response = TestHttpServer::Response;

// What a callback saw of the finished request, copied while it was valid.
struct Seen {
  int calls = 0;
  // No outcome tested here gives -1, while a network error gives 0, so a callback that never came
  // cannot pass for a refused connection.
  long code = -1;
  bool httpError = false;
  bool networkError = false;
  std::string text;

  // A repeated call overwrites the other fields; only `calls` reveals it, which is why the tests
  // check it as well.
  void Record(const engine::WebRequest& request) {
    ++calls;
    code = request.ResponseCode();
    httpError = request.IsHttpError();
    networkError = request.IsNetworkError();
    text = request.Text();
  }
};

// The parts of a multipart/form-data body, one line each, or why the body is not one.
std::string DescribeMultipart(const TestHttpServer::Request& request) {
  const std::string type = request.Header("content-type");
  const std::string prefix = "multipart/form-data; boundary=";
  if (type.rfind(prefix, 0) != 0) return "content type " + type;
  // In the body each boundary is preceded by two dashes. With boundary X the body opens with "--X"
  // CR LF, separates parts with CR LF "--X" CR LF, and ends with CR LF "--X--" CR LF.
  const std::string delimiter = "--" + type.substr(prefix.size());
  const std::string& body = request.body;
  if (body.rfind(delimiter + "\r\n", 0) != 0) return "no opening delimiter";
  std::string out;
  // From here on, `at` is the first header byte of the current part. For boundary X it starts at 3
  // + 2 = 5, past "--X" and its line end.
  std::size_t at = delimiter.size() + 2;
  while (true) {
    const std::size_t headEnd = body.find("\r\n\r\n", at);
    // Searches for the line end together with the full delimiter, so content that merely contains
    // CR LF and "--", as the replay bytes in the POST test do, does not end the part.
    const std::size_t next = body.find("\r\n" + delimiter, at);
    // A blank line found beyond the next delimiter belongs to a later part, so this one has no end
    // to its headers and is reported as broken.
    if (headEnd == std::string::npos || next == std::string::npos || headEnd > next) return out + "broken part";
    const std::string head = body.substr(at, headEnd - at);
    const std::string content = body.substr(headEnd + 4, next - headEnd - 4);
    // Returns the quoted value of a header parameter, or "-" if it is absent. The first match
    // counts, and `filename="` also contains `name="`, so the name has to stand before the file
    // name. The value begins key.size() + 2 further on, which is 6 characters for `name="`.
    auto quoted = [&](const std::string& key) {
      const std::size_t found = head.find(key + "=\"");
      if (found == std::string::npos) return std::string("-");
      const std::size_t begin = found + key.size() + 2;
      return head.substr(begin, head.find('"', begin) - begin);
    };
    std::string partType = "-";
    if (const std::size_t found = head.find("Content-Type: "); found != std::string::npos) {
      // "Content-Type: " is 14 characters long. If this is the last header, no line end follows
      // inside `head`; find then gives npos, the length becomes huge, and substr cuts it off at
      // the end of the string.
      partType = head.substr(found + 14, head.find("\r\n", found) - found - 14);
    }
    std::string hex;
    // Read as unsigned, so 0xFF splits into 15 and 15 and prints "ff"; a negative char would index
    // in front of the digits.
    for (unsigned char c : content) {
      static const char* digits = "0123456789abcdef";
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    out += quoted("name") + " file=" + quoted("filename") + " type=" + partType + " bytes=" + hex + "\n";
    // Skips the line end before the delimiter and the delimiter itself; what follows tells whether
    // the body closes or another part begins.
    at = next + 2 + delimiter.size();
    // The closing mark has to be the very end of the body. Extra bytes after it fail this test,
    // fall to the next one and are reported as a bad delimiter.
    if (body.compare(at, 4, "--\r\n") == 0 && at + 4 == body.size()) return out;
    if (body.compare(at, 2, "\r\n") != 0) return out + "bad delimiter";
    at += 2;
  }
}

// Writes what happens in one frame: the web client finishing its last request (right after the
// engine's own poll), Update, and LateUpdate.
class PhaseProbe final : public engine::Component {
 public:
  // Has to be set before the first frame runs, because Note uses it without a check.
  std::vector<std::string>* journal = nullptr;
  void Update() override { Note("update"); }
  void LateUpdate() override { Note("late"); }
  // Each line is a single word, a space and the frame number; the test splits at that first space
  // to group lines by frame.
  void Note(const std::string& what) { journal->push_back(what + " " + std::to_string(engine::Time::FrameCount())); }
};

class HttpRequestTest : public HttpTest {};

TEST_F(HttpRequestTest, GetCallsBackOnceWithTheFinishedRequestWhateverTheOutcome) {
  m_server.Handle("/ok", [](const auto&) { return Response::Text(200, "hello"); });
  m_server.Handle("/broken", [](const auto&) { return Response::Text(500, "boom"); });
  m_server.Handle("/moved", [](const auto&) { return Response::Redirect(302, "/ok"); });
  m_server.Handle("/moved-nowhere", [](const auto&) { return Response::Text(302, "<html>moved</html>"); });
  m_server.Handle("/stall", [](const auto&) {
    Response response = Response::Text(200, "too late");
    response.stallSeconds = 30.0;
    return response;
  });
  struct Case {
    std::string name;
    std::string url;
    long code;
    bool httpError;
    bool networkError;
    std::string text;
  };
  // An HTTP error keeps its status and body, whereas a network error has code 0 and no text. A
  // followed redirect reports the final answer, so /moved yields 200 and "hello"; without a
  // Location there is nothing to follow, and the 302 itself counts as an HTTP error.
  const std::vector<Case> cases = {
      {"answer", m_server.Url("/ok"), 200, false, false, "hello"},
      {"not found", m_server.Url("/missing"), 404, true, false, "no handler for /missing"},
      {"server error", m_server.Url("/broken"), 500, true, false, "boom"},
      {"redirect", m_server.Url("/moved"), 200, false, false, "hello"},
      {"redirect without Location", m_server.Url("/moved-nowhere"), 302, true, false, "<html>moved</html>"},
      {"refused", TestHttpServer::RefusedUrl(), 0, false, true, ""},
      {"stalled server", m_server.Url("/stall"), 0, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    m_http->Get(c.url, [&](engine::WebRequest& request) { seen.Record(request); });
    // This holds for the refused address too: even a request that fails quickly must report from a
    // later frame, not to a caller still inside Get.
    EXPECT_EQ(seen.calls, 0) << "called back from inside Get";
    RunUntilIdle();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.code, c.code);
    EXPECT_EQ(seen.httpError, c.httpError);
    EXPECT_EQ(seen.networkError, c.networkError);
    EXPECT_EQ(seen.text, c.text);
  }
  EXPECT_EQ(m_server.RequestCount("/ok"), 2);  // once directly, once at the end of the redirect
}

TEST_F(HttpRequestTest, CallbacksRunOnTheMainThreadInTheRoutinePhaseOfTheFrameThatFinishedTheRequest) {
  m_server.Handle("/slow", [this](const auto&) {
    m_server.Sleep(0.1);  // a few frames pass first
    return Response::Text(200, "done");
  });
  std::vector<std::string> journal;
  m_object->AddComponent<PhaseProbe>()->journal = &journal;
  bool finishedSeen = false;
  m_engine.AddFrameService([&] {
    // Get is called before any frame runs, so a count of 0 means that the request has finished.
    // The count stays 0 in later frames, and the flag keeps the journal to one "finished" line.
    if (!finishedSeen && engine::WebClient::Main().PendingCount() == 0) {
      finishedSeen = true;
      journal.push_back("finished " + std::to_string(engine::Time::FrameCount()));
    }
  });
  std::thread::id callbackThread;
  m_http->Get(m_server.Url("/slow"), [&](engine::WebRequest&) {
    callbackThread = std::this_thread::get_id();
    journal.push_back("callback " + std::to_string(engine::Time::FrameCount()));
  });
  RunUntilIdle();

  const auto finished = std::find_if(journal.begin(), journal.end(), [](auto& line) { return line.rfind("finished", 0) == 0; });
  ASSERT_NE(finished, journal.end());
  const std::string frame = finished->substr(finished->find(' ') + 1);
  std::vector<std::string> thatFrame;
  int callbacks = 0;
  for (const std::string& line : journal) {
    if (line.rfind("callback", 0) == 0) ++callbacks;
    // Compares the whole number after the space, so frame 1 does not pick up lines of frame 11.
    if (line.substr(line.find(' ') + 1) == frame) thatFrame.push_back(line);
  }
  EXPECT_EQ(callbacks, 1);
  // The exact list fixes the order within that frame: the request finishes, Update runs, then the
  // callback, then LateUpdate. A callback delayed to the next frame would be missing here.
  EXPECT_EQ(thatFrame, (std::vector<std::string>{"finished " + frame, "update " + frame, "callback " + frame,
                                                 "late " + frame}));
  EXPECT_GT(std::stoi(frame), 1) << "the answer was meant to take a few frames";
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST_F(HttpRequestTest, TwoRequestsStartedInTheSameFrameEachCallBackOnceWithTheirOwnAnswer) {
  // The first one started finishes last.
  m_server.Handle("/first", [this](const auto&) {
    m_server.Sleep(0.2);
    return Response::Text(200, "first");
  });
  m_server.Handle("/second", [](const auto&) { return Response::Text(200, "second"); });
  Seen first;
  Seen second;
  // Each callback records into its own Seen, so swapped answers show as wrong texts, and a lost or
  // doubled call as a wrong count.
  m_http->Get(m_server.Url("/first"), [&](engine::WebRequest& request) { first.Record(request); });
  m_http->Get(m_server.Url("/second"), [&](engine::WebRequest& request) { second.Record(request); });
  RunUntilIdle();
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.text, "first");
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.text, "second");
}

TEST_F(HttpRequestTest, PostSendsEveryFormSectionAndTheCallbackMayKeepTheRequest) {
  std::string described;
  m_server.Handle("/form", [&described](const TestHttpServer::Request& request) {
    described = DescribeMultipart(request);
    // The answer is 201 only for a POST, so the status checked below also confirms the method.
    return Response::Text(request.method == "POST" ? 201 : 400, "stored");
  });
  const std::vector<std::uint8_t> replay = {0x00, 0xFF, 0x0D, 0x0A, 0x2D, 0x2D};  // NUL, CR LF and "--" inside
  std::vector<engine::WebFormSection> form = {
      engine::WebFormSection::Field("player", "Rider"),
      engine::WebFormSection::File("replay", "run.bin", replay, "application/octet-stream"),
      engine::WebFormSection::Field("note", ""),
  };
  int calls = 0;
  std::shared_ptr<engine::WebRequest> kept;
  m_http->Post(m_server.Url("/form"), std::move(form), [&](const std::shared_ptr<engine::WebRequest>& request) {
    ++calls;
    kept = request;
  });
  RunUntilIdle();

  // "Rider" becomes 52 69 64 65 72. Plain fields carry neither a file name nor a type, hence the
  // dashes, and the empty note is still sent as a part with no bytes.
  EXPECT_EQ(described,
            "player file=- type=- bytes=5269646572\n"
            "replay file=run.bin type=application/octet-stream bytes=00ff0d0a2d2d\n"
            "note file=- type=- bytes=\n");
  ASSERT_EQ(calls, 1);
  ASSERT_NE(kept, nullptr);
  // The routine has ended; the request the callback kept is still whole.
  EXPECT_TRUE(kept->IsDone());
  EXPECT_EQ(kept->ResponseCode(), 201);
  EXPECT_EQ(kept->Text(), "stored");
  // A count of 1 means the service has let go of the request and the callback's copy is the only
  // owner left.
  EXPECT_EQ(kept.use_count(), 1);
}

TEST_F(HttpRequestTest, UploadByPutSendsTheRawBytesAndReportsWhetherItFailed) {
  m_server.Handle("/echo", [](const TestHttpServer::Request& request) { return Response::Text(200, request.body); });
  m_server.Handle("/broken", [](const auto&) { return Response::Text(500, "boom"); });
  // NUL, bytes above 0x7F and a line feed would be cut or altered if the body were handled as text
  // anywhere on the way.
  const std::vector<std::uint8_t> bytes = {'s', 'a', 'v', 'e', 0x00, 0xFF, 0x80, '\n'};
  struct Case {
    std::string name;
    std::string url;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"answer", m_server.Url("/echo"), true},
      {"server error", m_server.Url("/broken"), false},
      {"refused", TestHttpServer::RefusedUrl(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> results;
    m_http->UploadByPut(c.url, bytes, [&](bool succeeded) { results.push_back(succeeded); });
    RunUntilIdle();
    EXPECT_EQ(results, std::vector<bool>{c.expected});
  }

  const auto requests = m_server.Requests();
  // Three uploads but two log entries, because the refused one never reaches this server.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].body, std::string(bytes.begin(), bytes.end()));
  // UploadByPut passes no content type, and none may be filled in on its behalf.
  EXPECT_FALSE(requests[0].HasHeader("content-type"));

  // The routine itself takes a content type.
  std::vector<bool> results;
  m_http->StartRoutine(m_http->OnUploadByPut(m_server.Url("/echo"), bytes, [&](bool ok) { results.push_back(ok); },
                                             "application/octet-stream"));
  RunUntilIdle();
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(m_server.Requests().back().Header("content-type"), "application/octet-stream");
}

TEST_F(HttpRequestTest, EmptyCallbacksAreSkippedAndEveryRequestIsStillMade) {
  for (const char* path : {"/get", "/file", "/texture", "/bundle", "/clip", "/post", "/put"}) {
    // The body "x" is no image, bundle or sound, so the empty callbacks are also met where
    // decoding fails.
    m_server.Handle(path, [](const auto&) { return Response::Text(200, "x"); });
  }
  m_http->Get(m_server.Url("/get"), {});
  m_http->DownloadFile(m_server.Url("/file"), (m_folder / "file.bin").string(), {});
  m_http->GetTexture(m_server.Url("/texture"), {});
  m_http->GetAssetBundle(m_server.Url("/bundle"), {});
  m_http->GetAudioClip(m_server.Url("/clip"), {}, engine::AudioType::Wav);
  m_http->Post(m_server.Url("/post"), {engine::WebFormSection::Field("a", "b")}, {});
  m_http->UploadByPut(m_server.Url("/put"), {1, 2, 3}, {});
  RunUntilIdle();

  std::map<std::string, std::string> methods;
  // Methods are appended, so a request made twice would read "GETGET". The map sorts by path,
  // which makes the order of arrival irrelevant.
  for (const auto& request : m_server.Requests()) methods[request.path] += request.method;
  EXPECT_EQ(methods, (std::map<std::string, std::string>{{"/bundle", "GET"},
                                                         {"/clip", "GET"},
                                                         {"/file", "GET"},
                                                         {"/get", "GET"},
                                                         {"/post", "POST"},
                                                         {"/put", "PUT"},
                                                         {"/texture", "GET"}}));
}

}  // namespace
