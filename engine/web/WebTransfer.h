#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/web/WebRequestSettings.h"

namespace engine {

class AssetBundle;
class Texture;
class WebClient;

// Engine-internal: one request's libcurl easy handle, its body and its download handler.
// Game code uses WebRequest, which owns one of these at a stable address (libcurl keeps a
// pointer to it while the transfer runs). Main thread only.
class WebTransfer {
 public:
  enum class Handler { Buffer, File, Texture, AssetBundle, AudioClip };

  WebTransfer(std::string url, std::string method, const WebRequestSettings& settings);
  WebTransfer(const WebTransfer&) = delete;
  WebTransfer& operator=(const WebTransfer&) = delete;
  ~WebTransfer();

  // Set-up before Start.
  void SetFileHandler(std::string filePath);
  void SetTextureHandler() { m_handler = Handler::Texture; }
  void SetAssetBundleHandler(std::uint32_t expectedChecksum);
  void SetAudioClipHandler(AudioType type);
  void SetForm(std::vector<WebFormSection> form);
  void SetUploadBody(std::vector<std::uint8_t> body, std::string contentType);
  void AddHeader(std::string name, std::string value);
  void SetCompletionCallback(std::function<void()> callback) { m_onDone = std::move(callback); }

  // Hands the transfer to the client. A request that cannot start (bad header, file not
  // writable) fails in the client's next Poll, so completion is always seen in a Poll.
  void Start(WebClient& client);
  void Abort();

  // Called by WebClient in Poll for a transfer that could not start.
  void FailStart();
  // Called by WebClient: the transfer left libcurl with this CURLcode (0 is success).
  void Complete(int curlCode);
  // Called by WebClient after Complete, once; runs the completion callback.
  void NotifyDone();
  // Called by WebClient when it goes away while this transfer runs.
  void DetachFromClient(const std::string& reason);

  void* EasyHandle() const { return m_easy; }

  const std::string& Url() const { return m_url; }
  const std::string& Method() const { return m_method; }
  bool IsDone() const { return m_result != WebResult::InProgress; }
  WebResult Result() const { return m_result; }
  long ResponseCode() const { return m_responseCode; }
  const std::string& Error() const { return m_error; }
  const std::vector<std::uint8_t>& Data() const { return m_data; }
  std::uint64_t DownloadedBytes() const { return m_downloadedBytes; }
  float DownloadProgress() const;
  float UploadProgress() const;
  const std::shared_ptr<engine::Texture>& DownloadedTexture() const { return m_texture; }
  const std::shared_ptr<engine::AssetBundle>& DownloadedAssetBundle() const { return m_bundle; }
  const std::shared_ptr<engine::AudioClip>& DownloadedAudioClip() const { return m_clip; }

 private:
  struct Callbacks;  // libcurl's C callbacks, defined beside the curl types in the .cpp
  friend struct Callbacks;

  bool Configure();
  bool OpenTempFile();
  bool KeepsBodyInMemory() const;
  bool WriteBody(const char* data, std::size_t size);
  // Turns a successful HTTP answer into the handler's result; false with m_error on failure.
  bool FinishHandler();
  void DiscardTempFile();
  void Finish(WebResult result, std::string error, bool logFailure = true);

  std::string m_url;
  std::string m_method;
  WebRequestSettings m_settings;
  Handler m_handler = Handler::Buffer;

  void* m_easy = nullptr;                 // CURL*
  void* m_mime = nullptr;                 // curl_mime*
  void* m_headerList = nullptr;           // curl_slist*
  std::vector<std::pair<std::string, std::string>> m_headers;
  std::vector<WebFormSection> m_form;
  std::vector<std::uint8_t> m_uploadBody;
  std::size_t m_uploadAt = 0;
  bool m_hasUploadBody = false;
  std::string m_uploadContentType;
  std::string m_curlError;                // libcurl's detailed error text (CURLOPT_ERRORBUFFER)

  std::string m_filePath;
  std::string m_tempPath;
  int m_tempFd = -1;
  std::uint32_t m_expectedChecksum = 0xFFFFFFFFu;
  AudioType m_audioType = AudioType::Unknown;

  WebClient* m_client = nullptr;
  bool m_started = false;
  std::string m_setupError;
  WebResult m_setupResult = WebResult::DataProcessingError;
  std::string m_handlerError;             // why a write callback refused the body

  WebResult m_result = WebResult::InProgress;
  long m_responseCode = 0;
  std::string m_error;
  std::vector<std::uint8_t> m_data;
  std::uint64_t m_downloadedBytes = 0;
  std::int64_t m_downloadTotal = 0;
  std::int64_t m_uploadNow = 0;
  std::int64_t m_uploadTotal = 0;
  std::shared_ptr<engine::Texture> m_texture;
  std::shared_ptr<engine::AssetBundle> m_bundle;
  std::shared_ptr<engine::AudioClip> m_clip;
  std::function<void()> m_onDone;
};

}  // namespace engine
