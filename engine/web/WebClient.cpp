/*
 * Runs transfers on one libcurl multi handle, which advances only when Poll is called. A transfer
 * enters through Add, or through QueueFailedStart; Poll settles both kinds, gathers them in
 * m_notifying and only then notifies them. The lists hold plain pointers and never delete a
 * transfer, so one that goes away early has to be taken out with Forget. No lock guards the lists,
 * so calls on one client must not overlap across threads.
 */
#include "engine/web/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <mutex>
#include <utility>

#include "engine/log/Log.h"
#include "engine/web/WebTransfer.h"

namespace engine {

namespace {

CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

void Erase(std::vector<WebTransfer*>& list, const WebTransfer* transfer) {
  list.erase(std::remove(list.begin(), list.end(), transfer), list.end());
}

}  // namespace

void WebClient::InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept for the whole process: libcurl's global clean-up is not safe while anything else
    // (another client, a static request) might still use it.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::Error("Web: libcurl could not be initialised");
  });
}

WebClient::WebClient() {
  InitLibrary();
  m_multi = curl_multi_init();
  if (!m_multi) Log::Error("Web: libcurl could not create a multi handle; web requests will fail");
}

WebClient::~WebClient() {
  assert(!m_polling);
  // The member is emptied before the walk, so a Forget made during it finds nothing to remove and
  // cannot disturb the loop.
  for (WebTransfer* transfer : std::exchange(m_running, {})) {
    curl_multi_remove_handle(Multi(m_multi), transfer->EasyHandle());
    transfer->DetachFromClient("web client shut down");
  }
  for (WebTransfer* transfer : std::exchange(m_failedAtStart, {})) transfer->DetachFromClient("web client shut down");
  if (m_multi) curl_multi_cleanup(Multi(m_multi));
}

WebClient& WebClient::Main() {
  static WebClient client;
  return client;
}

bool WebClient::Add(WebTransfer& transfer, std::string& error) {
  if (!m_multi) {
    error = "libcurl has no multi handle";
    return false;
  }
  const CURLMcode code = curl_multi_add_handle(Multi(m_multi), transfer.EasyHandle());
  if (code != CURLM_OK) {
    error = std::string("libcurl refused the request: ") + curl_multi_strerror(code);
    return false;
  }
  // Listed only once libcurl has accepted the handle, so Forget and the destructor remove only
  // handles that were added.
  m_running.push_back(&transfer);
  return true;
}

void WebClient::QueueFailedStart(WebTransfer& transfer) { m_failedAtStart.push_back(&transfer); }

void WebClient::Forget(WebTransfer& transfer) {
  if (std::find(m_running.begin(), m_running.end(), &transfer) != m_running.end()) {
    curl_multi_remove_handle(Multi(m_multi), transfer.EasyHandle());
    Erase(m_running, &transfer);
  }
  Erase(m_failedAtStart, &transfer);
  // Nulled, not erased: Poll may be walking this list right now (a callback destroyed a request).
  std::replace(m_notifying.begin(), m_notifying.end(), &transfer, static_cast<WebTransfer*>(nullptr));
}

int WebClient::Poll() {
  assert(!m_polling && "WebClient::Poll called from a completion callback");
  if (m_polling) return 0;
  m_polling = true;

  // Taken in one go; a failure queued later by a callback waits for the next Poll.
  for (WebTransfer* transfer : std::exchange(m_failedAtStart, {})) {
    transfer->FailStart();
    m_notifying.push_back(transfer);
  }
  if (!m_running.empty()) {
    int stillRunning = 0;
    curl_multi_perform(Multi(m_multi), &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(m_multi), &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      // Both fields are copied out first, because removing the easy handle invalidates the
      // message.
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;
      char* owner = nullptr;
      // The private pointer leads from libcurl's handle back to its transfer, so it must have been
      // set to the WebTransfer itself.
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
      auto* transfer = reinterpret_cast<WebTransfer*>(owner);
      curl_multi_remove_handle(Multi(m_multi), easy);
      Erase(m_running, transfer);
      transfer->Complete(result);
      m_notifying.push_back(transfer);
    }
  }

  // Results are all set before the first callback runs, so a callback sees a consistent world.
  int completed = 0;
  for (std::size_t i = 0; i < m_notifying.size(); ++i) {
    // The slot is cleared before the callback. If A and B are done and A's callback forgets B, B's
    // slot is null, so B is skipped and Poll returns 1.
    WebTransfer* transfer = std::exchange(m_notifying[i], nullptr);
    if (!transfer) continue;
    ++completed;
    transfer->NotifyDone();
  }
  m_notifying.clear();
  m_polling = false;
  return completed;
}

}  // namespace engine
