#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/web/WebRequestSettings.h"

namespace engine {

class AssetBundle;
class Texture;
class WebClient;
class WebTransfer;

// Only a 2xx answer is the resource: a redirect that was not followed (no Location, or redirects
// turned off), a 304 and any status of 400 or above fail the request as HTTP errors, and so do a
// 204 and a 205 for the downloads (file, texture, bundle, clip), which need content. A failed
// request decodes nothing and writes nothing; its body stays readable through Data().
//
// One HTTP request: made by a factory below, optionally given headers and a completion callback,
// sent once, then advanced by its WebClient's Poll until IsDone(). Results are read on the main
// thread after completion. Destroying a request in flight cancels it; a routine waits with
//   co_await engine::WaitUntil{[&] { return request.IsDone(); }};
class WebRequest {
 public:
  static constexpr std::uint32_t kNoChecksum = 0xFFFFFFFFu;

  // GET; the body is kept in memory (Data, Text).
  static WebRequest Get(std::string url, const WebRequestSettings& settings = {});
  // GET streamed to a file. The file is written beside the target under a temporary name and
  // renamed over it only when the whole of a 2xx answer with content arrived; on any failure
  // (a 204, 304 or unfollowed redirect among them) the temporary file is removed and a file
  // already at the path is left as it was.
  static WebRequest GetFile(std::string url, std::string filePath, const WebRequestSettings& settings = {});
  // GET decoded into an RGBA texture (DownloadedTexture).
  static WebRequest GetTexture(std::string url, const WebRequestSettings& settings = {});
  // GET read as an asset bundle (DownloadedAssetBundle); unless expectedChecksum is kNoChecksum
  // the CRC-32 of the whole download must equal it.
  static WebRequest GetAssetBundle(std::string url, std::uint32_t expectedChecksum = kNoChecksum,
                                   const WebRequestSettings& settings = {});
  // GET decoded into an audio clip (DownloadedAudioClip).
  static WebRequest GetAudioClip(std::string url, AudioType type, const WebRequestSettings& settings = {});
  // POST of a multipart form (multipart/form-data, boundary chosen by libcurl).
  static WebRequest Post(std::string url, std::vector<WebFormSection> form, const WebRequestSettings& settings = {});
  // PUT of raw bytes; an empty contentType sends no Content-Type header.
  static WebRequest Put(std::string url, std::vector<std::uint8_t> body, std::string contentType,
                        const WebRequestSettings& settings = {});

  WebRequest(WebRequest&& other) noexcept;
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();

  // Before Send. A header with a line break or a colon in its name fails the request.
  void SetRequestHeader(std::string name, std::string value);
  // Runs once, inside the Poll that completes the request (not after Abort). It may destroy the
  // request or send new ones.
  void SetCompletionCallback(std::function<void()> callback);
  // Starts the request on the engine's client (WebClient::Main) or the given one. Sent once.
  void Send();
  void Send(WebClient& client);
  // Stops a running request at once: it is done with a connection error and its callback is dropped.
  void Abort();

  const std::string& Url() const;
  const std::string& Method() const;
  bool IsDone() const;
  WebResult Result() const;
  // No usable answer: the connection failed, timed out or was cut short, or the body could not be
  // kept (size limit, disk) or decoded (texture, bundle, clip).
  bool IsNetworkError() const;
  // The server answered, but not with the resource: 400 or above, an unfollowed redirect, a 304,
  // or a download's 204/205.
  bool IsHttpError() const;
  bool Failed() const { return IsNetworkError() || IsHttpError(); }
  // The final status code after redirects; 0 when no answer came.
  long ResponseCode() const;
  // Empty on success; otherwise why the request failed, in words.
  const std::string& Error() const;
  // The body held in memory: the whole answer, or the error page of a file download.
  const std::vector<std::uint8_t>& Data() const;
  std::string Text() const;
  std::uint64_t DownloadedBytes() const;
  // Fractions in [0, 1]; 1 once done. 0 while the size is unknown.
  float DownloadProgress() const;
  float UploadProgress() const;
  // The handler's result after success; null otherwise. Shared, so it may outlive the request.
  std::shared_ptr<engine::Texture> DownloadedTexture() const;
  std::shared_ptr<engine::AssetBundle> DownloadedAssetBundle() const;
  std::shared_ptr<engine::AudioClip> DownloadedAudioClip() const;

 private:
  explicit WebRequest(std::unique_ptr<WebTransfer> transfer);

  std::unique_ptr<WebTransfer> m_transfer;
};

}  // namespace engine
