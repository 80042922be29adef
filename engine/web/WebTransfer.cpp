/*
 * Carries one HTTP exchange through libcurl, from building the easy handle to a final result.
 * Start() has Configure() turn settings, headers and body into libcurl options and adds the
 * transfer to the client; a failure there is stored and delivered later by FailStart(). While it
 * runs, libcurl calls the functions in Callbacks, which send the body, collect the answer in
 * memory or a temporary file, and note progress. Complete() judges the outcome and lets
 * FinishHandler() make the requested object. Abort() and DetachFromClient() end a request early;
 * they too go through Finish(), which sets the result and frees the libcurl objects.
 */
#include "engine/web/WebTransfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/log/Log.h"
#include "engine/web/AssetBundle.h"
#include "engine/image/Texture.h"
#include "engine/web/WebClient.h"

namespace engine {

namespace {

CURL* Easy(void* handle) { return static_cast<CURL*>(handle); }

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string ErrnoText() { return std::strerror(errno); }

// Temporary names beside the target: unique within the process by the counter, across processes
// by the pid; O_EXCL settles any leftover collision.
std::string TempPathFor(const std::string& target, int attempt) {
  static unsigned counter = 0;
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "literal" + std::string.
  std::string path = target;
  path += ".part-";
  path += std::to_string(::getpid());
  path += '-';
  // The counter grows on each attempt too. With target "a.dat" and pid 42, the first call gives
  // "a.dat.part-42-1" and a retry after it "a.dat.part-42-2-1". Staying in the target's directory
  // lets the final rename replace the file in one step.
  path += std::to_string(++counter);
  if (attempt > 0) {
    path += '-';
    path += std::to_string(attempt);
  }
  return path;
}

// Why a completed answer with status `code` is not what the handler asked for; empty when it is.
// Only a 2xx answer is the resource, and a download needs one that carries content.
std::string AnswerProblem(long code, bool needsContent) {
  const std::string status = "HTTP " + std::to_string(code);
  // Tested ahead of the other 3xx codes, so that a 304 is not reported as a redirect.
  if (code == 304) return status + " (not modified) carries no content";
  if (code >= 300 && code < 400) return status + " is a redirect that was not followed";
  if (code < 200 || code >= 300) return status + " is not a successful answer";
  // A 204 is a success for a plain GET, POST or PUT, but it leaves a file, texture, bundle or clip
  // with nothing to build from.
  if (needsContent && (code == 204 || code == 205)) return status + " carries no content";
  return {};
}

// write() may take fewer bytes than asked or be interrupted by a signal, so this loops until the
// block is out. On failure errno still holds the cause for the caller's message.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

// Plain functions with the signatures libcurl expects. The `self` pointer is the WebTransfer that
// Configure() registered, which is why a transfer must not move while it runs.
struct WebTransfer::Callbacks {
  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self) {
    const std::size_t total = size * count;
    // Any count other than `total` makes libcurl stop with CURLE_WRITE_ERROR.
    return static_cast<WebTransfer*>(self)->WriteBody(data, total) ? total : 0;
  }

  static std::size_t Read(char* buffer, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<WebTransfer*>(self);
    // m_uploadAt never passes the end of the body, so this cannot wrap. With 10 bytes, 8 of them
    // sent, and room for 16, the call copies 2; the next one returns 0, which libcurl reads as the
    // end of the body.
    const std::size_t left = transfer->m_uploadBody.size() - transfer->m_uploadAt;
    const std::size_t chunk = std::min(left, size * count);
    std::memcpy(buffer, transfer->m_uploadBody.data() + transfer->m_uploadAt, chunk);
    transfer->m_uploadAt += chunk;
    return chunk;
  }

  // A redirect (307, 308) or an authentication retry sends the body again from the start.
  static int Seek(void* self, curl_off_t offset, int origin) {
    auto* transfer = static_cast<WebTransfer*>(self);
    // An offset equal to the size is valid and means nothing is left to send. Anything beyond it
    // is refused, because Read() subtracts m_uploadAt from the size.
    if (origin != SEEK_SET || offset < 0 || static_cast<std::size_t>(offset) > transfer->m_uploadBody.size()) {
      return CURL_SEEKFUNC_CANTSEEK;
    }
    transfer->m_uploadAt = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
  }

  // The count of downloaded bytes is ignored here, as WriteBody() keeps its own. A return value of
  // 0 lets the transfer go on.
  static int Progress(void* self, curl_off_t downloadTotal, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow) {
    auto* transfer = static_cast<WebTransfer*>(self);
    transfer->m_downloadTotal = downloadTotal;
    transfer->m_uploadTotal = uploadTotal;
    transfer->m_uploadNow = uploadNow;
    return 0;
  }
};

WebTransfer::WebTransfer(std::string url, std::string method, const WebRequestSettings& settings)
    : m_url(std::move(url)), m_method(std::move(method)), m_settings(settings) {}

// Forget() comes first, so that the client lets go of the transfer before its handle is freed. The
// temporary file of an unfinished download is removed, and the form and header list are freed
// after the handle that refers to them.
WebTransfer::~WebTransfer() {
  if (m_client) m_client->Forget(*this);
  DiscardTempFile();
  if (m_easy) curl_easy_cleanup(Easy(m_easy));
  if (m_mime) curl_mime_free(static_cast<curl_mime*>(m_mime));
  if (m_headerList) curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
}

void WebTransfer::SetFileHandler(std::string filePath) {
  m_handler = Handler::File;
  m_filePath = std::move(filePath);
}

void WebTransfer::SetAssetBundleHandler(std::uint32_t expectedChecksum) {
  m_handler = Handler::AssetBundle;
  m_expectedChecksum = expectedChecksum;
}

void WebTransfer::SetAudioClipHandler(AudioType type) {
  m_handler = Handler::AudioClip;
  m_audioType = type;
}

void WebTransfer::SetForm(std::vector<WebFormSection> form) { m_form = std::move(form); }

void WebTransfer::SetUploadBody(std::vector<std::uint8_t> body, std::string contentType) {
  m_uploadBody = std::move(body);
  m_uploadContentType = std::move(contentType);
  // Kept apart from the body's size, so that a PUT of zero bytes is still sent as an upload.
  m_hasUploadBody = true;
}

void WebTransfer::AddHeader(std::string name, std::string value) {
  assert(!m_started && "headers are set before Send");
  m_headers.emplace_back(std::move(name), std::move(value));
}

void WebTransfer::Start(WebClient& client) {
  assert(!m_started && "a web request is sent once");
  if (m_started) return;
  m_started = true;
  // Set before anything can fail: both outcomes below leave the client holding a pointer to this
  // transfer, and the destructor needs m_client to withdraw it.
  m_client = &client;
  if (Configure() && client.Add(*this, m_setupError)) return;
  client.QueueFailedStart(*this);
}

// Builds the easy handle from the stored settings. On false, m_setupError and m_setupResult say
// why, and whatever was already created stays in the members until Finish() or the destructor
// frees it. The temporary file is opened last, so a bad header or form never creates one.
bool WebTransfer::Configure() {
  auto fail = [this](WebResult result, std::string text) {
    m_setupResult = result;
    m_setupError = std::move(text);
    return false;
  };
  m_easy = curl_easy_init();
  if (!m_easy) return fail(WebResult::ConnectionError, "libcurl could not create a transfer");
  CURL* easy = Easy(m_easy);
  // libcurl writes into this buffer for as long as the handle lives, so the string must not be
  // resized before the handle is cleaned up.
  m_curlError.assign(CURL_ERROR_SIZE, '\0');

  curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
  // Lets code that holds just the easy handle find its transfer again.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_curlError.data());
  // Keeps libcurl from using signals for its time-outs, since those would affect the whole
  // process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Only the web: no file://, ftp:// or others, neither asked for nor reached by a redirect.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, m_settings.maxRedirects > 0 ? 1L : 0L);
  // A negative setting becomes 0, because libcurl takes -1 as no limit on redirects.
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, m_settings.maxRedirects)));
  // At least 1 ms, because 0 would select libcurl's own default time-out. A setting of 0.0004
  // seconds comes to 0.4 ms and is raised to 1.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::max(1.0, m_settings.connectTimeoutSeconds * 1000.0)));
  // Both low-speed values are raised to at least 1, since a 0 in either would switch the stall
  // check off.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(std::max(1, m_settings.lowSpeedLimitBytesPerSecond)));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, m_settings.lowSpeedTimeSeconds)));
  if (m_settings.totalTimeoutSeconds > 0.0) {
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1.0, m_settings.totalTimeoutSeconds * 1000.0)));
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Callbacks::Write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  // libcurl calls the progress function only when its "no progress" option is turned off.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Callbacks::Progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);

  // The list belongs to this function until it is stored in m_headerList, so each early return
  // before that point has to free it.
  curl_slist* headers = nullptr;
  auto addHeader = [&headers](const std::string& line) { headers = curl_slist_append(headers, line.c_str()); };
  for (const auto& [name, value] : m_headers) {
    // A line break would let one header smuggle in further lines, and a colon in the name would
    // shift where the value begins.
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
      curl_slist_free_all(headers);
      return fail(WebResult::DataProcessingError, "request header \"" + name + "\" is not a valid header");
    }
    addHeader(name + ": " + value);
  }

  if (!m_form.empty()) {
    curl_mime* mime = curl_mime_init(easy);
    // Stored at once, so that a form rejected halfway is still freed with the transfer.
    m_mime = mime;
    for (const WebFormSection& section : m_form) {
      if (HasLineBreak(section.name) || HasLineBreak(section.fileName) || HasLineBreak(section.contentType)) {
        curl_slist_free_all(headers);
        return fail(WebResult::DataProcessingError, "form section \"" + section.name + "\" has a line break in its name or type");
      }
      curl_mimepart* part = curl_mime_addpart(mime);
      curl_mime_name(part, section.name.c_str());
      curl_mime_data(part, reinterpret_cast<const char*>(section.data.data()), section.data.size());
      if (!section.fileName.empty()) curl_mime_filename(part, section.fileName.c_str());
      if (!section.contentType.empty()) curl_mime_type(part, section.contentType.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
  } else if (m_hasUploadBody) {
    if (HasLineBreak(m_uploadContentType)) {
      curl_slist_free_all(headers);
      return fail(WebResult::DataProcessingError, "upload content type has a line break");
    }
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Callbacks::Read);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Callbacks::Seek);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
    // With the size known in advance, libcurl can announce a Content-Length instead of sending the
    // body in chunks.
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_uploadBody.size()));
    // "Content-Type:" with nothing after it tells libcurl to send no such header at all.
    addHeader(m_uploadContentType.empty() ? "Content-Type:" : "Content-Type: " + m_uploadContentType);
  } else if (m_method == "POST") {
    // An empty form is still a POST, with an empty body.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
  }
  // The options above already imply GET, POST or PUT. Forcing the verb as well would make libcurl
  // repeat it after a redirect that ought to turn a POST into a GET.
  if (m_method != "GET" && m_method != "POST" && !(m_method == "PUT" && m_hasUploadBody)) {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_method.c_str());
  }
  if (!m_form.empty() || m_hasUploadBody) {
    // Many servers never answer "Expect: 100-continue"; libcurl would then sit out a second per request.
    addHeader("Expect:");
  }
  m_headerList = headers;
  if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

  if (m_handler == Handler::File && !OpenTempFile()) return false;
  return true;
}

// Creates the file that the body is streamed into. A name already taken leads to another attempt,
// up to 100; any other error, such as a missing directory, ends the search at once. Failures keep
// m_setupResult at its default, DataProcessingError.
bool WebTransfer::OpenTempFile() {
  if (m_filePath.empty()) {
    m_setupError = "no file path to download to";
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = TempPathFor(m_filePath, attempt);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_tempFd = fd;
      m_tempPath = std::move(path);
      return true;
    }
    if (errno != EEXIST) {
      m_setupError = "could not create " + path + ": " + ErrnoText();
      return false;
    }
  }
  m_setupError = "could not find a free temporary name beside " + m_filePath;
  return false;
}

bool WebTransfer::KeepsBodyInMemory() const {
  if (m_handler != Handler::File) return true;
  // An error page or a redirect's page is kept for the caller to read, never written over the target.
  long code = 0;
  // Asked per block, because the status is known by the time body bytes arrive. A file download
  // with status 200 goes to disk, while a 404 page goes to m_data.
  curl_easy_getinfo(Easy(m_easy), CURLINFO_RESPONSE_CODE, &code);
  return code < 200 || code >= 300;
}

// Takes one block of the body. A false return makes libcurl stop the transfer, and m_handlerError
// then tells Complete() that the refusal came from here and not from the network.
bool WebTransfer::WriteBody(const char* data, std::size_t size) {
  m_downloadedBytes += size;
  if (!KeepsBodyInMemory()) {
    if (WriteAll(m_tempFd, data, size)) return true;
    m_handlerError = "could not write " + m_tempPath + ": " + ErrnoText();
    return false;
  }
  const std::size_t limit = m_settings.maxResponseBytes;
  if (m_data.empty()) {
    // Refuse a body announced too large before any of it is kept.
    curl_off_t announced = -1;
    curl_easy_getinfo(Easy(m_easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // An unknown length is reported as -1 and passes; the running check below then enforces the
    // limit.
    if (announced > 0 && static_cast<std::uint64_t>(announced) > limit) {
      m_handlerError = "response of " + std::to_string(announced) + " bytes exceeds the limit of " +
                       std::to_string(limit) + " bytes";
      return false;
    }
  }
  // Written as a subtraction so that no sum can overflow. With a limit of 100 and 90 bytes held, a
  // block of 10 fits and one of 20 is refused.
  if (size > limit - std::min(limit, m_data.size())) {
    m_handlerError = "response exceeds the limit of " + std::to_string(limit) + " bytes";
    return false;
  }
  m_data.insert(m_data.end(), data, data + size);
  return true;
}

// Picks one outcome, and the order decides which. The status is read first, because Finish() frees
// the handle. An HTTP error wins over a libcurl error, so a 404 whose page was too large or cut
// short is still reported as a 404.
void WebTransfer::Complete(int curlCode) {
  curl_easy_getinfo(Easy(m_easy), CURLINFO_RESPONSE_CODE, &m_responseCode);
  if (m_responseCode >= 400) {
    DiscardTempFile();
    Finish(WebResult::ProtocolError, "HTTP error " + std::to_string(m_responseCode));
    return;
  }
  if (curlCode != CURLE_OK) {
    DiscardTempFile();
    // A write error with a stored reason is our own refusal of the body. Other failures use
    // libcurl's detailed text, or its general text for the code if that buffer is empty.
    if (curlCode == CURLE_WRITE_ERROR && !m_handlerError.empty()) {
      Finish(WebResult::DataProcessingError, m_handlerError);
    } else {
      const std::string detail = m_curlError.c_str();
      Finish(WebResult::ConnectionError,
             detail.empty() ? std::string(curl_easy_strerror(static_cast<CURLcode>(curlCode))) : detail);
    }
    return;
  }
  if (std::string problem = AnswerProblem(m_responseCode, m_handler != Handler::Buffer); !problem.empty()) {
    DiscardTempFile();
    Finish(WebResult::ProtocolError, std::move(problem));
    return;
  }
  if (!FinishHandler()) {
    DiscardTempFile();
    Finish(WebResult::DataProcessingError, m_handlerError);
    return;
  }
  Finish(WebResult::Success, {});
}

bool WebTransfer::FinishHandler() {
  switch (m_handler) {
    case Handler::Buffer:
      return true;
    case Handler::File: {
      // Durable before it replaces anything: a crash right after the rename leaves the whole file.
      if (::fsync(m_tempFd) != 0) {
        m_handlerError = "could not write " + m_tempPath + ": " + ErrnoText();
        return false;
      }
      // The descriptor is given up before close(), as it must not be closed a second time by
      // DiscardTempFile() even if close() reports an error. m_tempPath stays set until the rename
      // succeeds, so that a failure still removes the file.
      const int fd = std::exchange(m_tempFd, -1);
      if (::close(fd) != 0) {
        m_handlerError = "could not write " + m_tempPath + ": " + ErrnoText();
        return false;
      }
      if (std::rename(m_tempPath.c_str(), m_filePath.c_str()) != 0) {
        m_handlerError = "could not replace " + m_filePath + ": " + ErrnoText();
        return false;
      }
      m_tempPath.clear();
      return true;
    }
    case Handler::Texture: {
      // The response limit also bounds the decoded image, since a small compressed file can unpack
      // into a very large one.
      std::optional<Texture> texture = Texture::Decode(m_data, m_settings.maxResponseBytes, &m_handlerError);
      if (!texture) return false;
      m_texture = std::make_shared<Texture>(std::move(*texture));
      return true;
    }
    case Handler::AssetBundle: {
      std::optional<AssetBundle> bundle = AssetBundle::Parse(m_data, m_expectedChecksum, &m_handlerError);
      if (!bundle) return false;
      m_bundle = std::make_shared<AssetBundle>(std::move(*bundle));
      return true;
    }
    case Handler::AudioClip:
      m_clip = AudioClip::Decode(m_data, m_audioType, &m_handlerError);
      return m_clip != nullptr;
  }
  return false;
}

void WebTransfer::FailStart() {
  DiscardTempFile();
  Finish(m_setupResult, m_setupError);
}

// A request that is already done is left alone, so one completed in the current Poll whose
// callback has not run yet still gets it.
void WebTransfer::Abort() {
  if (IsDone()) return;
  if (m_client) m_client->Forget(*this);
  m_client = nullptr;
  m_onDone = nullptr;  // whoever aborts knows; nobody is told later
  DiscardTempFile();
  Finish(WebResult::ConnectionError, "request aborted", false);
}

void WebTransfer::DetachFromClient(const std::string& reason) {
  // Cleared even for a finished transfer, so that its destructor does not call a client that no
  // longer exists.
  m_client = nullptr;
  if (IsDone()) return;
  DiscardTempFile();
  // Not logged: this happens on purpose, possibly while statics (the log among them) go away.
  Finish(WebResult::ConnectionError, reason, false);
}

void WebTransfer::NotifyDone() {
  // With the client already cleared, a callback that destroys the request does not reach back into
  // the client. Moving the function into a local keeps it alive while it runs, even if the
  // transfer is gone.
  m_client = nullptr;
  // The callback may destroy this transfer, so nothing touches `this` after it.
  std::function<void()> callback = std::move(m_onDone);
  m_onDone = nullptr;
  if (callback) callback();
}

// Does nothing when no temporary file is open or named, so any exit path may call it, also more
// than once.
void WebTransfer::DiscardTempFile() {
  if (m_tempFd >= 0) ::close(std::exchange(m_tempFd, -1));
  if (!m_tempPath.empty()) {
    ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
  }
}

// The one place where m_result leaves InProgress. Upload data is released here, while m_data stays
// so that the answer or error page can still be read. Pointers are set to null as they are freed,
// which keeps the destructor from freeing them again.
void WebTransfer::Finish(WebResult result, std::string error, bool logFailure) {
  m_result = result;
  m_error = std::move(error);
  if (result != WebResult::Success && logFailure) Log::Warning("Web request " + m_method + " " + m_url + " failed: " + m_error);
  // The connection stays in the client's cache; the handle, form and header list are done with.
  if (m_easy) curl_easy_cleanup(Easy(std::exchange(m_easy, nullptr)));
  if (m_mime) curl_mime_free(static_cast<curl_mime*>(std::exchange(m_mime, nullptr)));
  if (m_headerList) curl_slist_free_all(static_cast<curl_slist*>(std::exchange(m_headerList, nullptr)));
  m_uploadBody = {};
  m_form = {};
}

float WebTransfer::DownloadProgress() const {
  if (IsDone()) return 1.0f;
  if (m_downloadTotal <= 0) return 0.0f;
  // Divided as double, since a float cannot hold large byte counts exactly. 25 of 100 bytes gives
  // 0.25, and the cap holds the result at 1 should more arrive than was announced.
  return std::min(1.0f, static_cast<float>(static_cast<double>(m_downloadedBytes) / static_cast<double>(m_downloadTotal)));
}

float WebTransfer::UploadProgress() const {
  if (IsDone()) return 1.0f;
  if (m_uploadTotal <= 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(m_uploadNow) / static_cast<double>(m_uploadTotal)));
}

}  // namespace engine
