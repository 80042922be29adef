#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class WebTransfer;

// Runs web requests over one libcurl multi handle, without threads of its own: Poll() advances
// every running transfer without blocking and completes the finished ones on the calling thread.
// The engine polls Main() once per frame; tests may run a client of their own. Main thread only.
class WebClient {
 public:
  WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;
  // Requests still running end with a connection error ("web client shut down"), uncalled.
  ~WebClient();

  // The engine's client, polled by the frame loop; WebRequest::Send() uses it.
  static WebClient& Main();
  // libcurl's process-wide set-up, once (every client does it first). A process that forks
  // workers calls it beforehand, so that they inherit it instead of each doing it again.
  static void InitLibrary();

  // Moves data for every running request and finishes those that are done: their results are set
  // and then their completion callbacks run, each exactly once. Returns how many completed.
  // Must not be called from a completion callback.
  int Poll();
  // Requests sent and not yet completed by a Poll.
  std::size_t PendingCount() const { return m_running.size() + m_failedAtStart.size(); }

 private:
  friend class WebTransfer;
  // Hands a configured transfer to libcurl; false with the reason if libcurl refuses it.
  bool Add(WebTransfer& transfer, std::string& error);
  // A transfer that could not start; it fails in the next Poll.
  void QueueFailedStart(WebTransfer& transfer);
  // The transfer is going away or aborting: drop every trace of it.
  void Forget(WebTransfer& transfer);

  void* m_multi;  // CURLM*
  std::vector<WebTransfer*> m_running;
  std::vector<WebTransfer*> m_failedAtStart;
  std::vector<WebTransfer*> m_notifying;  // completed in this Poll, callbacks not yet run
  bool m_polling = false;
};

}  // namespace engine
