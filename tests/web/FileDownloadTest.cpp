/*
 * Checks that downloading to a file either replaces the target completely or leaves it alone. The
 * fixture gives each test a private temporary folder, and the tests compare both the target's
 * contents and the folder's full listing, so a forgotten partial file shows up as well. The body
 * is streamed to a temporary file beside the target, which takes the target's place only once the
 * whole answer has arrived. Failures are produced by the server, by a refused connection and by
 * paths that cannot be written.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "WebTest.h"

namespace {

namespace fs = std::filesystem;
using engine::WebRequest;
using engine::WebResult;
using Response = TestHttpServer::Response;

const std::string kGoodSave = "the player's good file\n";

// Repeats the alphabet, so index 26 is 'a' again. The varied text lets a comparison catch lost or
// shifted pieces that a single repeated byte would hide.
std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// A file that cannot be opened reads as an empty string, so a missing target fails the content
// checks instead of throwing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
  // The stream is a temporary that closes at the end of this statement, so the text is in the file
  // before the caller goes on. Existing contents are replaced.
  std::ofstream(path, std::ios::binary) << text;
}

class FileDownloadTest : public WebTest {
 protected:
  FileDownloadTest() {
    std::string pattern = (fs::temp_directory_path() / "bikerace-web-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer and not a
    // literal. It creates the folder under a unique name, which keeps parallel runs apart.
    m_dir = ::mkdtemp(pattern.data());
    m_target = m_dir / "save.bin";
  }
  ~FileDownloadTest() override { fs::remove_all(m_dir); }

  // Every name in the download folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting makes the listings comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path m_dir;
  fs::path m_target;
};

TEST_F(FileDownloadTest, ASuccessfulDownloadReplacesTheFileWhole) {
  const std::string body = Pattern(300 * 1024);
  m_server.Handle("/file", [&](const auto&) { return Response::Text(200, body); });
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an existing file" : "new file");
    // The first round has already left the right body in the target. Writing the old save over it
    // makes sure the second round passes only if the file is really replaced.
    if (existing) WriteFile(m_target, kGoodSave);

    WebRequest request = WebRequest::GetFile(m_server.Url("/file"), m_target.string(), m_settings);
    SendAndRun(request);

    ASSERT_EQ(request.Result(), WebResult::Success) << request.Error();
    EXPECT_EQ(ReadFile(m_target), body);
    EXPECT_TRUE(request.Data().empty());  // streamed to disk, not kept in memory
    EXPECT_EQ(request.DownloadedBytes(), body.size());
    // The listing also proves that the temporary file is gone.
    EXPECT_EQ(Entries(), std::vector<std::string>{"save.bin"});
  }
}

TEST_F(FileDownloadTest, TheTargetIsUntouchedUntilTheWholeAnswerArrived) {
  // The promise is the gate that holds the server in the middle of the body. Should an ASSERT end
  // the test early, destroying the promise makes the future ready too, and the 10-second limit
  // bounds the wait in any case.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  const std::string body = Pattern(2000);
  m_server.Handle("/gated", [&, released](const auto&) {
    Response response = Response::Text(200, body);
    response.splitAt = 1000;
    response.midBody = [released] { released.wait_for(std::chrono::seconds(10)); };
    return response;
  });
  WriteFile(m_target, kGoodSave);

  WebRequest request = WebRequest::GetFile(m_server.Url("/gated"), m_target.string(), m_settings);
  // Send and PollUntil are used separately here because the test has to look at the folder while
  // the transfer is still running.
  request.Send(m_client);
  // The server holds back everything after byte 1000, so the count stops at exactly 1000 and the
  // partial file can be compared with the first half of the body.
  PollUntil([&] { return request.DownloadedBytes() >= 1000; });

  // Half the body sits in a temporary file beside the target; the target still holds the old save.
  EXPECT_EQ(ReadFile(m_target), kGoodSave);
  const std::vector<std::string> during = Entries();
  ASSERT_EQ(during.size(), 2u);
  // A name sorts before any longer name that begins with it, so the target comes first and the
  // partial file second.
  EXPECT_EQ(during[0], "save.bin");
  EXPECT_EQ(during[1].rfind("save.bin.part-", 0), 0u) << during[1];
  EXPECT_EQ(ReadFile(m_dir / during[1]), body.substr(0, 1000));

  release->set_value();
  PollUntil([&] { return request.IsDone(); });
  ASSERT_EQ(request.Result(), WebResult::Success) << request.Error();
  EXPECT_EQ(ReadFile(m_target), body);
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.bin"});
}

TEST_F(FileDownloadTest, AFailedDownloadLeavesNoFileBehindAndTheOldOneAsItWas) {
  m_server.Handle("/missing", [](const auto&) { return Response::Text(404, "no such save"); });
  m_server.Handle("/broken", [](const auto&) { return Response::Text(500, "server broke"); });
  m_server.Handle("/truncated", [](const auto&) {
    Response response = Response::Text(200, Pattern(5000));
    // Announces 9000 bytes but sends 5000, so the connection ends 4000 bytes early.
    response.announcedLength = 9000;
    return response;
  });
  m_server.Handle("/stall", [](const auto&) {
    Response response = Response::Text(200, Pattern(5000));
    response.splitAt = 1;
    // Stalls after the first byte. A client that sat out the 30 seconds would get a complete
    // answer, so the expected ConnectionError requires it to give up earlier.
    response.midBodyStallSeconds = 30.0;
    return response;
  });
  m_server.Handle("/moved-nowhere", [](const auto&) { return Response::Text(302, "<html>moved</html>"); });
  m_server.Handle("/no-content", [](const auto&) { return Response::Text(204, ""); });
  m_server.Handle("/not-modified", [](const auto&) { return Response::Text(304, ""); });

  struct Case {
    std::string name;
    std::string url;
    WebResult result;
    std::string errorPage;  // what Data() holds: the server's error body, never written to disk
  };
  const std::vector<Case> cases = {
      {"404", m_server.Url("/missing"), WebResult::ProtocolError, "no such save"},
      {"500", m_server.Url("/broken"), WebResult::ProtocolError, "server broke"},
      {"cut short", m_server.Url("/truncated"), WebResult::ConnectionError, ""},
      {"stalled", m_server.Url("/stall"), WebResult::ConnectionError, ""},
      {"refused", TestHttpServer::RefusedUrl(), WebResult::ConnectionError, ""},
      // Answers, but not the file: nothing may replace the save.
      {"302 without Location", m_server.Url("/moved-nowhere"), WebResult::ProtocolError, "<html>moved</html>"},
      {"204", m_server.Url("/no-content"), WebResult::ProtocolError, ""},
      {"304", m_server.Url("/not-modified"), WebResult::ProtocolError, ""},
  };
  for (const Case& c : cases) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(c.name + (existing ? ", over a good file" : ", no file yet"));
      // Clears what the previous round left; removing a file that is not there is no error.
      // Without it the round that expects no file would find the old save.
      fs::remove(m_target);
      if (existing) WriteFile(m_target, kGoodSave);

      WebRequest request = WebRequest::GetFile(c.url, m_target.string(), m_settings);
      SendAndRun(request);

      EXPECT_EQ(request.Result(), c.result) << request.Error();
      EXPECT_TRUE(request.Failed());
      // An error page goes to memory, where the caller can read it, and must not end up in the
      // target.
      EXPECT_EQ(request.Text(), c.errorPage);
      if (existing) {
        EXPECT_EQ(ReadFile(m_target), kGoodSave);
        EXPECT_EQ(Entries(), std::vector<std::string>{"save.bin"});
      } else {
        EXPECT_TRUE(Entries().empty());
      }
    }
  }
}

TEST_F(FileDownloadTest, AnUnwritableTargetFailsCleanly) {
  m_server.Handle("/file", [](const auto&) { return Response::Text(200, "contents"); });
  const fs::path folderTarget = m_dir / "folder";
  fs::create_directory(folderTarget);
  // The file inside makes the folder non-empty and serves as the witness that a failed replacement
  // did not clear it.
  WriteFile(folderTarget / "inside", kGoodSave);

  struct Case {
    std::string name;
    fs::path path;
    std::string errorContains;
    int serverRequests;  // a missing folder fails before anything is sent
  };
  // The two cases fail at opposite ends: a missing folder stops the temporary file from being
  // created, while a folder as target is noticed only when the finished download is to be moved
  // into place.
  const std::vector<Case> cases = {
      {"missing folder", m_dir / "no-such-folder" / "save.bin", "could not create", 0},
      {"target is a folder", folderTarget, "could not replace", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server's count keeps growing across cases, so only the difference belongs to this
    // request.
    const int before = m_server.RequestCount("/file");
    WebRequest request = WebRequest::GetFile(m_server.Url("/file"), c.path.string(), m_settings);
    SendAndRun(request);

    EXPECT_EQ(request.Result(), WebResult::DataProcessingError);
    EXPECT_NE(request.Error().find(c.errorContains), std::string::npos) << request.Error();
    EXPECT_NE(request.Error().find(c.path.string()), std::string::npos) << request.Error();
    EXPECT_EQ(m_server.RequestCount("/file") - before, c.serverRequests);
    // One listing covers both cases: the missing folder was not created, and no partial file
    // remains beside the folder target.
    EXPECT_EQ(Entries(), std::vector<std::string>{"folder"});
    EXPECT_EQ(ReadFile(folderTarget / "inside"), kGoodSave);
  }
}

}  // namespace
