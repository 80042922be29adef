/*
 * Runs each web request as a routine on this component. A public method moves its arguments into
 * the matching routine, which builds the request with m_requestSettings, sends it, waits until it
 * is done and then hands the outcome to the callback. The routines differ in what the callback
 * receives: the request itself, a downloaded object or a success flag.
 */
#include "framework/HttpManager.h"

#include <utility>

namespace {

// Resumes the routine in the first routine phase after the engine's web client finished the request.
engine::WaitUntil UntilDone(const engine::WebRequest& request) {
  // Captures the request by reference, so it has to stay at one address for the whole wait. Both
  // uses meet this: a local lives in the coroutine frame, and a shared request is held by a
  // pointer in that frame.
  return engine::WaitUntil{[&request] { return request.IsDone(); }};
}

}  // namespace

void HttpManager::Get(std::string url, RequestCallback callback) {
  // The routine takes its parameters by value because it outlives this call; references to the
  // caller's strings or callback could dangle once it is suspended.
  StartRoutine(OnGet(std::move(url), std::move(callback)));
}

void HttpManager::DownloadFile(std::string url, std::string downloadFilePathAndName, SharedRequestCallback callback) {
  StartRoutine(OnDownloadFile(std::move(url), std::move(downloadFilePathAndName), std::move(callback)));
}

void HttpManager::GetTexture(std::string url, TextureCallback callback) {
  StartRoutine(OnGetTexture(std::move(url), std::move(callback)));
}

void HttpManager::GetAssetBundle(std::string url, AssetBundleCallback callback) {
  StartRoutine(OnGetAssetBundle(std::move(url), std::move(callback)));
}

void HttpManager::GetAudioClip(std::string url, AudioClipCallback callback, engine::AudioType audioType) {
  StartRoutine(OnGetAudioClip(std::move(url), std::move(callback), audioType));
}

void HttpManager::Post(std::string serverURL, std::vector<engine::WebFormSection> lstformData,
                       SharedRequestCallback callback) {
  StartRoutine(OnPost(std::move(serverURL), std::move(lstformData), std::move(callback)));
}

void HttpManager::UploadByPut(std::string url, std::vector<std::uint8_t> contentBytes, UploadCallback callback) {
  StartRoutine(OnUploadByPut(std::move(url), std::move(contentBytes), std::move(callback), std::string()));
}

// Every routine reads this component only before its wait: a callback may destroy the service,
// and a routine hosted elsewhere may outlive it. The request is a local of the routine, so a
// routine ended early (host gone, stopped) cancels it on the way out.

engine::Routine HttpManager::OnGet(std::string url, RequestCallback callback) {
  engine::WebRequest request = engine::WebRequest::Get(std::move(url), m_requestSettings);
  request.Send();
  co_await UntilDone(request);
  // Called for failed requests too, so the callback has to check the outcome. The reference is
  // good only during the call, as the request ends with the routine.
  if (callback) callback(request);
}

engine::Routine HttpManager::OnDownloadFile(std::string url, std::string downloadFilePathAndName,
                                            SharedRequestCallback callback) {
  // Shared, unlike in OnGet, so that the callback can keep the request after the routine has
  // ended.
  auto request = std::make_shared<engine::WebRequest>(
      engine::WebRequest::GetFile(std::move(url), std::move(downloadFilePathAndName), m_requestSettings));
  request->Send();
  co_await UntilDone(*request);
  if (callback) callback(request);
}

engine::Routine HttpManager::OnGetTexture(std::string url, TextureCallback callback) {
  engine::WebRequest request = engine::WebRequest::GetTexture(std::move(url), m_requestSettings);
  request.Send();
  co_await UntilDone(request);
  // A failed request reaches the callback as null, so the caller always learns that the wait is
  // over, unless the routine is stopped first.
  if (callback) callback(request.Failed() ? nullptr : request.DownloadedTexture());
}

engine::Routine HttpManager::OnGetAssetBundle(std::string url, AssetBundleCallback callback) {
  engine::WebRequest request =
      engine::WebRequest::GetAssetBundle(std::move(url), engine::WebRequest::kNoChecksum, m_requestSettings);
  request.Send();
  co_await UntilDone(request);
  if (callback) callback(request.Failed() ? nullptr : request.DownloadedAssetBundle());
}

engine::Routine HttpManager::OnGetAudioClip(std::string url, AudioClipCallback callback, engine::AudioType audioType) {
  engine::WebRequest request = engine::WebRequest::GetAudioClip(std::move(url), audioType, m_requestSettings);
  request.Send();
  co_await UntilDone(request);
  // Here the callback runs on success alone; after a failure the routine ends without calling it,
  // unlike the texture and bundle routines.
  if (!request.Failed() && callback) callback(request.DownloadedAudioClip());
}

engine::Routine HttpManager::OnPost(std::string serverURL, std::vector<engine::WebFormSection> lstformData,
                                    SharedRequestCallback callback) {
  auto request = std::make_shared<engine::WebRequest>(
      engine::WebRequest::Post(std::move(serverURL), std::move(lstformData), m_requestSettings));
  request->Send();
  co_await UntilDone(*request);
  // As with downloads, the callback gets the request whether it failed or not and may hold on to
  // it.
  if (callback) callback(request);
}

engine::Routine HttpManager::OnUploadByPut(std::string url, std::vector<std::uint8_t> contentBytes,
                                           UploadCallback callback, std::string contentType) {
  engine::WebRequest request =
      engine::WebRequest::Put(std::move(url), std::move(contentBytes), std::move(contentType), m_requestSettings);
  request.Send();
  co_await UntilDone(request);
  // The caller learns only whether the upload succeeded; status and response go away with the
  // request.
  const bool succeeded = !request.Failed();
  if (callback) callback(succeeded);
}
