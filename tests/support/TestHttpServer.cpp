/*
 * A small HTTP server on the loopback address, with one thread accepting connections and one more
 * for each connection. Serve reads a single request, records it, wakes the waiting callers, runs
 * the handler registered for its path, sends the response and closes the connection. m_mutex
 * guards the handlers, recorded requests, open sockets and connection threads, while m_changed
 * signals both new requests and the stop. Stop ends the accept thread first and then the
 * connections.
 */
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

// Checked before each read of up to 16 KiB, so the buffer can reach 80 KiB before Serve gives up.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

// The lambda takes unsigned char because tolower is undefined for negative char values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t");
  // Text of blanks alone ends here; substr would throw on a start of npos.
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Reads more bytes into `buffer`; false on end of stream or error.
bool ReadMore(int fd, std::string& buffer) {
  char chunk[16 * 1024];
  while (true) {
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got > 0) {
      buffer.append(chunk, static_cast<std::size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. A send may take only part of the data, so the loop moves on by
    // what was sent.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Ensures `buffer` holds at least `size` bytes from `from` on.
bool ReadAtLeast(int fd, std::string& buffer, std::size_t from, std::size_t size) {
  while (buffer.size() < from + size) {
    if (!ReadMore(fd, buffer)) return false;
  }
  return true;
}

// Decodes a chunked body that starts at `at`. For a chunk of size line "4" and data "Wiki" at
// offset 0, the line ends at 1, the data starts at 3, and the next size line starts at 9. Bytes
// that arrived with the headers are used before more are read.
bool ReadChunkedBody(int fd, std::string& buffer, std::size_t at, std::string& body) {
  while (true) {
    std::size_t lineEnd;
    while ((lineEnd = buffer.find("\r\n", at)) == std::string::npos) {
      if (!ReadMore(fd, buffer)) return false;
    }
    const std::size_t size = std::stoul(buffer.substr(at, lineEnd - at), nullptr, 16);
    at = lineEnd + 2;
    // The 2 extra bytes are the line break that closes each chunk; the final empty chunk has one
    // too.
    if (!ReadAtLeast(fd, buffer, at, size + 2)) return false;
    if (size == 0) return true;  // no trailers from our clients
    body.append(buffer, at, size);
    at += size + 2;
  }
}

}  // namespace

// Serve stores names in lower case, so `lowerName` must be lower case to match. A missing header
// and an empty one both give an empty string.
std::string TestHttpServer::Request::Header(const std::string& lowerName) const {
  const auto found = headers.find(lowerName);
  return found == headers.end() ? std::string{} : found->second;
}

TestHttpServer::Response TestHttpServer::Response::Text(int status, std::string body) {
  Response response;
  response.status = status;
  response.body = std::move(body);
  response.headers.emplace_back("Content-Type", "text/plain");
  return response;
}

TestHttpServer::Response TestHttpServer::Response::Redirect(int status, std::string location) {
  Response response;
  response.status = status;
  response.headers.emplace_back("Location", std::move(location));
  return response;
}

TestHttpServer::TestHttpServer() {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) throw std::runtime_error("test server: socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname reads back below.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listenFd, 64) != 0 ||
      ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(m_listenFd);
    throw std::runtime_error("test server: could not listen on loopback");
  }
  m_port = ntohs(address.sin_port);
  // Started last, because the loop needs the listening socket. Clients can connect as soon as the
  // constructor returns.
  m_acceptThread = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() { Stop(); }

void TestHttpServer::Handle(const std::string& path, Handler handler) {
  std::lock_guard lock(m_mutex);
  m_handlers[path] = std::move(handler);
}

std::string TestHttpServer::Url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + target;
}

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

int TestHttpServer::RequestCount(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(), [&](const Request& r) { return r.path == path; }));
}

// A request recorded before the call counts too and returns true at once; false means the time ran
// out.
bool TestHttpServer::WaitForRequest(const std::string& path, double seconds) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    return std::any_of(m_requests.begin(), m_requests.end(), [&](const Request& r) { return r.path == path; });
  });
}

// Returns true after the full time and false as soon as the server is stopping, so a stalled
// response does not hold up Stop.
bool TestHttpServer::Sleep(double seconds) const {
  std::unique_lock lock(m_mutex);
  return !m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_stopping.load(); });
}

void TestHttpServer::Stop() {
  {
    // Set under the lock so a handler between its check and its wait cannot miss the wake-up.
    std::lock_guard lock(m_mutex);
    // A second call, such as the destructor's after an explicit Stop, returns here.
    if (m_stopping.exchange(true)) return;
  }
  m_changed.notify_all();
  // Once this thread has ended, no connection can be added to the list taken below.
  if (m_acceptThread.joinable()) m_acceptThread.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(m_mutex);
    // Shutdown wakes threads blocked on a socket; closing it stays with Serve.
    for (int fd : m_openFds) ::shutdown(fd, SHUT_RDWR);
    // The threads are moved out and joined without the lock, because each needs m_mutex to finish.
    // Joining under it would deadlock.
    connections = std::move(m_connections);
  }
  m_changed.notify_all();
  for (std::thread& thread : connections) thread.join();
  ::close(m_listenFd);
}

int TestHttpServer::UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string TestHttpServer::RefusedUrl() { return "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/nobody"; }

void TestHttpServer::AcceptLoop() {
  while (!m_stopping) {
    pollfd waiting{m_listenFd, POLLIN, 0};
    // The 20 ms limit lets the loop notice m_stopping even when no client connects.
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(m_mutex);
    // Stop may have set the flag since the loop's check, and it sets it under this same lock.
    if (m_stopping) {
      ::close(fd);
      break;
    }
    m_openFds.push_back(fd);
    m_connections.emplace_back([this, fd] { Serve(fd); });
  }
}

TestHttpServer::Response TestHttpServer::Dispatch(const Request& request) {
  // The handler is copied and runs outside the lock, so it may itself call members that take
  // m_mutex, such as Requests or Sleep.
  Handler handler;
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_handlers.find(request.path);
    if (found != m_handlers.end()) handler = found->second;
  }
  if (!handler) return Response::Text(404, "no handler for " + request.path);
  return handler(request);
}

void TestHttpServer::Serve(int fd) {
  auto finish = [this, fd] {
    std::lock_guard lock(m_mutex);
    // Removal and close share one lock, so Stop cannot shut down a descriptor number that has
    // already been reused.
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    ::close(fd);
  };

  std::string buffer;
  std::size_t headerEnd;
  while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (buffer.size() > kMaxHeaderBytes || !ReadMore(fd, buffer)) return finish();
  }

  Request request;
  std::size_t lineStart = 0;
  bool firstLine = true;
  while (lineStart < headerEnd) {
    const std::size_t lineEnd = buffer.find("\r\n", lineStart);
    const std::string line = buffer.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    if (firstLine) {
      firstLine = false;
      // "GET /a?x=1 HTTP/1.1" gives method "GET", target "/a?x=1" and path "/a". Without a
      // question mark, the path is the whole target.
      const auto space1 = line.find(' ');
      const auto space2 = line.find(' ', space1 + 1);
      request.method = line.substr(0, space1);
      request.target = line.substr(space1 + 1, space2 - space1 - 1);
      request.path = request.target.substr(0, request.target.find('?'));
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Only the first colon splits, so "Host: a:80" keeps its port. A repeated header keeps its
    // last value.
    request.headers[Lower(line.substr(0, colon))] = Trim(line.substr(colon + 1));
  }

  const std::size_t bodyStart = headerEnd + 4;
  // Chunked coding is tested first, so a Content-Length sent beside it is ignored.
  if (Lower(request.Header("transfer-encoding")) == "chunked") {
    if (!ReadChunkedBody(fd, buffer, bodyStart, request.body)) return finish();
  } else if (request.HasHeader("content-length")) {
    const std::size_t length = std::stoul(request.Header("content-length"));
    if (!ReadAtLeast(fd, buffer, bodyStart, length)) return finish();
    request.body = buffer.substr(bodyStart, length);
  }

  {
    std::lock_guard lock(m_mutex);
    // Recorded before the handler runs, so WaitForRequest can return while the response is still
    // stalled.
    m_requests.push_back(request);
  }
  m_changed.notify_all();

  const Response response = Dispatch(request);
  if (response.stallSeconds > 0.0 && !Sleep(response.stallSeconds)) return finish();

  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  // The announced length may differ from the real body size. With no length sent, the end of the
  // connection marks the end of the body.
  if (!response.unannouncedLength) {
    head += "Content-Length: " + std::to_string(response.announcedLength.value_or(response.body.size())) + "\r\n";
  }
  head += "Connection: close\r\n\r\n";
  // A body of 10 bytes with splitAt 4 goes out as 4 bytes, then the midBody call and stall, then 6
  // bytes. A split of 0 skips the middle steps.
  const std::size_t split = std::min(response.splitAt, response.body.size());
  if (!SendAll(fd, head.data(), head.size()) || !SendAll(fd, response.body.data(), split)) return finish();
  if (split > 0) {
    if (response.midBody) response.midBody();
    if (response.midBodyStallSeconds > 0.0 && !Sleep(response.midBodyStallSeconds)) return finish();
  }
  SendAll(fd, response.body.data() + split, response.body.size() - split);
  ::shutdown(fd, SHUT_WR);
  finish();
}
