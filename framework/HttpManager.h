#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/web/AssetBundle.h"
#include "engine/image/Texture.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRequestSettings.h"

// HTTP requests on behalf of callers. Each operation starts a routine on this component and
// returns at once; the routine sends the request, waits for it without blocking and reports to
// the callback in the routine phase of the frame in which the request was seen finished. An empty
// callback is skipped; the request is still made. When this component goes away or its routines
// are stopped, requests in flight are cancelled and nobody is called back.
// Only a 2xx answer succeeds: a redirect that was not followed, a 304 or a status of 400 or above
// is a failed request, and so is a 204 or 205 for a download, a texture, a bundle or a clip. A
// failed download leaves the file at its target as it was.
class HttpManager final : public engine::Component {
 public:
  // The request is valid only while the callback runs.
  using RequestCallback = std::function<void(engine::WebRequest& request)>;
  // The service lets go of the request after the callback; the callback may keep it.
  using SharedRequestCallback = std::function<void(const std::shared_ptr<engine::WebRequest>& request)>;
  // Null after a failure.
  using TextureCallback = std::function<void(std::shared_ptr<engine::Texture> texture)>;
  using AssetBundleCallback = std::function<void(std::shared_ptr<engine::AssetBundle> bundle)>;
  // Called only with a decoded clip.
  using AudioClipCallback = std::function<void(std::shared_ptr<engine::AudioClip> clip)>;
  // True when the upload did not fail.
  using UploadCallback = std::function<void(bool succeeded)>;

  // Called back with the finished request whatever its outcome.
  void Get(std::string url, RequestCallback callback);
  // The body goes straight to the file (no folders are made); an existing file is replaced only
  // by a complete answer. Called back with the finished request whatever its outcome.
  void DownloadFile(std::string url, std::string downloadFilePathAndName, SharedRequestCallback callback);
  void GetTexture(std::string url, TextureCallback callback);
  // Any bundle is accepted: no whole-download checksum is asked for.
  void GetAssetBundle(std::string url, AssetBundleCallback callback);
  // Not called back at all when the request fails.
  void GetAudioClip(std::string url, AudioClipCallback callback, engine::AudioType audioType);
  // A multipart form; called back with the finished request whatever its outcome.
  void Post(std::string serverURL, std::vector<engine::WebFormSection> lstformData, SharedRequestCallback callback);
  // PUT of the raw bytes with no content type.
  void UploadByPut(std::string url, std::vector<std::uint8_t> contentBytes, UploadCallback callback);

  // The routines behind the operations, for callers that host them on a channel of their own;
  // they use this component only before their first wait.
  engine::Routine OnGet(std::string url, RequestCallback callback);
  engine::Routine OnDownloadFile(std::string url, std::string downloadFilePathAndName, SharedRequestCallback callback);
  engine::Routine OnGetTexture(std::string url, TextureCallback callback);
  engine::Routine OnGetAssetBundle(std::string url, AssetBundleCallback callback);
  engine::Routine OnGetAudioClip(std::string url, AudioClipCallback callback, engine::AudioType audioType);
  engine::Routine OnPost(std::string serverURL, std::vector<engine::WebFormSection> lstformData,
                         SharedRequestCallback callback);
  // An empty contentType sends no Content-Type header.
  engine::Routine OnUploadByPut(std::string url, std::vector<std::uint8_t> contentBytes, UploadCallback callback,
                                std::string contentType);

  // Connection and stall time-outs, redirects and size limits of the requests started from now
  // on; the engine's defaults unless changed.
  const engine::WebRequestSettings& RequestSettings() const { return m_requestSettings; }
  void SetRequestSettings(const engine::WebRequestSettings& settings) { m_requestSettings = settings; }

 private:
  engine::WebRequestSettings m_requestSettings;
};
