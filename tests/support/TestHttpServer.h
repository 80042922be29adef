#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A small threaded HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests of the web
// requests against a real socket. One thread per connection, one request per connection
// ("Connection: close"), handlers chosen by exact path (the query is ignored for the match).
class TestHttpServer {
 public:
  struct Request {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool HasHeader(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
    std::string Header(const std::string& lowerName) const;
  };

  struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Content-Length to announce instead of the body's size; a larger value gives a cut-short answer.
    std::optional<std::size_t> announcedLength;
    // No Content-Length at all: the body ends when the connection closes.
    bool unannouncedLength = false;
    // Waits this long (or until the server stops) before sending anything: a stalled server.
    double stallSeconds = 0.0;
    // Send this many body bytes, then run midBody (or stall midBodyStallSeconds), then the rest.
    std::size_t splitAt = 0;
    std::function<void()> midBody;
    double midBodyStallSeconds = 0.0;

    static Response Text(int status, std::string body);
    static Response Redirect(int status, std::string location);
  };

  using Handler = std::function<Response(const Request&)>;

  TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;
  ~TestHttpServer();

  void Handle(const std::string& path, Handler handler);
  int Port() const { return m_port; }
  std::string Url(const std::string& target) const;
  // Every request received so far, in arrival order (a copy).
  std::vector<Request> Requests() const;
  int RequestCount(const std::string& path) const;
  // Blocks until a request for `path` has arrived (true) or the time ran out (false).
  bool WaitForRequest(const std::string& path, double seconds) const;
  // Blocks up to `seconds`; returns early (false) when the server stops. Handlers stall with it.
  bool Sleep(double seconds) const;
  // Closes every connection, wakes stalled handlers and joins all threads.
  void Stop();

  // A loopback port nothing listens on (bound and released), for refused connections.
  static int UnusedPort();
  // A loopback URL on such a port.
  static std::string RefusedUrl();

 private:
  void AcceptLoop();
  void Serve(int fd);
  Response Dispatch(const Request& request);

  int m_listenFd = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::map<std::string, Handler> m_handlers;
  std::vector<Request> m_requests;
  std::vector<std::thread> m_connections;
  std::vector<int> m_openFds;
};
