/*
 * Builds HTTP requests and forwards the rest of their life to a WebTransfer on the heap. A factory
 * creates the transfer with its method and settings and then, where needed, gives it a handler for
 * the answer or a body to send; nothing reaches the network before Send() passes it to a client.
 * After that the client drives the transfer, and the accessors here read its current state. Moving
 * a WebRequest moves just the pointer, so the address known to libcurl and the client stays valid.
 */
#include "engine/web/WebRequest.h"

#include <utility>

#include "engine/web/AssetBundle.h"
#include "engine/image/Texture.h"
#include "engine/web/WebClient.h"
#include "engine/web/WebTransfer.h"

namespace engine {

// The request's constant is handed unchanged through the transfer to AssetBundle::Parse, so both
// must name the same value or "no checksum" would be taken for a checksum to match.
static_assert(WebRequest::kNoChecksum == AssetBundle::kNoChecksum);

WebRequest::WebRequest(std::unique_ptr<WebTransfer> transfer) : m_transfer(std::move(transfer)) {}
// Defaulted here because unique_ptr needs the complete WebTransfer type to delete it, and the
// header just declares it. A moved-from request holds no transfer: assign to it or destroy it, but
// call nothing else. Assigning over a request in flight cancels that one.
WebRequest::WebRequest(WebRequest&& other) noexcept = default;
WebRequest& WebRequest::operator=(WebRequest&& other) noexcept = default;
WebRequest::~WebRequest() = default;

WebRequest WebRequest::Get(std::string url, const WebRequestSettings& settings) {
  return WebRequest(std::make_unique<WebTransfer>(std::move(url), "GET", settings));
}

WebRequest WebRequest::GetFile(std::string url, std::string filePath, const WebRequestSettings& settings) {
  auto transfer = std::make_unique<WebTransfer>(std::move(url), "GET", settings);
  transfer->SetFileHandler(std::move(filePath));
  return WebRequest(std::move(transfer));
}

WebRequest WebRequest::GetTexture(std::string url, const WebRequestSettings& settings) {
  auto transfer = std::make_unique<WebTransfer>(std::move(url), "GET", settings);
  transfer->SetTextureHandler();
  return WebRequest(std::move(transfer));
}

WebRequest WebRequest::GetAssetBundle(std::string url, std::uint32_t expectedChecksum, const WebRequestSettings& settings) {
  auto transfer = std::make_unique<WebTransfer>(std::move(url), "GET", settings);
  transfer->SetAssetBundleHandler(expectedChecksum);
  return WebRequest(std::move(transfer));
}

WebRequest WebRequest::GetAudioClip(std::string url, AudioType type, const WebRequestSettings& settings) {
  auto transfer = std::make_unique<WebTransfer>(std::move(url), "GET", settings);
  transfer->SetAudioClipHandler(type);
  return WebRequest(std::move(transfer));
}

// An empty form is accepted and still goes out as a POST, with an empty body.
WebRequest WebRequest::Post(std::string url, std::vector<WebFormSection> form, const WebRequestSettings& settings) {
  auto transfer = std::make_unique<WebTransfer>(std::move(url), "POST", settings);
  transfer->SetForm(std::move(form));
  return WebRequest(std::move(transfer));
}

WebRequest WebRequest::Put(std::string url, std::vector<std::uint8_t> body, std::string contentType,
                           const WebRequestSettings& settings) {
  auto transfer = std::make_unique<WebTransfer>(std::move(url), "PUT", settings);
  transfer->SetUploadBody(std::move(body), std::move(contentType));
  return WebRequest(std::move(transfer));
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  m_transfer->AddHeader(std::move(name), std::move(value));
}

void WebRequest::SetCompletionCallback(std::function<void()> callback) {
  m_transfer->SetCompletionCallback(std::move(callback));
}

// The client must be polled for the request to get any further.
void WebRequest::Send() { Send(WebClient::Main()); }
void WebRequest::Send(WebClient& client) { m_transfer->Start(client); }
void WebRequest::Abort() { m_transfer->Abort(); }

const std::string& WebRequest::Url() const { return m_transfer->Url(); }
const std::string& WebRequest::Method() const { return m_transfer->Method(); }
bool WebRequest::IsDone() const { return m_transfer->IsDone(); }
WebResult WebRequest::Result() const { return m_transfer->Result(); }
// False while the request is still running, since InProgress matches neither value.
bool WebRequest::IsNetworkError() const {
  return Result() == WebResult::ConnectionError || Result() == WebResult::DataProcessingError;
}
bool WebRequest::IsHttpError() const { return Result() == WebResult::ProtocolError; }
long WebRequest::ResponseCode() const { return m_transfer->ResponseCode(); }
const std::string& WebRequest::Error() const { return m_transfer->Error(); }
const std::vector<std::uint8_t>& WebRequest::Data() const { return m_transfer->Data(); }
// Copies the body on each call, byte for byte and without any character set conversion.
std::string WebRequest::Text() const { return std::string(Data().begin(), Data().end()); }
std::uint64_t WebRequest::DownloadedBytes() const { return m_transfer->DownloadedBytes(); }
float WebRequest::DownloadProgress() const { return m_transfer->DownloadProgress(); }
float WebRequest::UploadProgress() const { return m_transfer->UploadProgress(); }
std::shared_ptr<Texture> WebRequest::DownloadedTexture() const { return m_transfer->DownloadedTexture(); }
std::shared_ptr<AssetBundle> WebRequest::DownloadedAssetBundle() const { return m_transfer->DownloadedAssetBundle(); }
std::shared_ptr<AudioClip> WebRequest::DownloadedAudioClip() const { return m_transfer->DownloadedAudioClip(); }

}  // namespace engine
