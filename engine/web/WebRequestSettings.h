#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Creation settings of a web request; the defaults are safe for talking to the open internet.
struct WebRequestSettings {
  // Redirects followed before the request fails; 0 takes the first 3xx answer as final.
  int maxRedirects = 5;
  // Time allowed for name lookup plus TCP and TLS set-up.
  double connectTimeoutSeconds = 10.0;
  // The transfer is aborted when it moves fewer than lowSpeedLimitBytesPerSecond bytes per second
  // for lowSpeedTimeSeconds in a row (whole seconds: libcurl's unit). A stalled server trips it.
  int lowSpeedLimitBytesPerSecond = 1;
  int lowSpeedTimeSeconds = 15;
  // Limit on the whole transfer; 0 means none (the low-speed check still guards against stalls).
  double totalTimeoutSeconds = 0.0;
  // Largest body kept in memory (plain, texture, asset-bundle and audio-clip responses) and, for
  // textures, the largest decoded RGBA image. File downloads stream to disk and are not capped.
  std::size_t maxResponseBytes = 32u * 1024u * 1024u;
};

// One section of a multipart form: a plain field, or a file part when fileName is set.
struct WebFormSection {
  std::string name;
  std::vector<std::uint8_t> data;
  std::string fileName;     // empty: a plain field
  std::string contentType;  // empty: libcurl's default (none for fields, octet-stream for files)

  static WebFormSection Field(std::string name, std::string_view value) {
    return WebFormSection{std::move(name), std::vector<std::uint8_t>(value.begin(), value.end()), {}, {}};
  }
  static WebFormSection File(std::string name, std::string fileName, std::vector<std::uint8_t> bytes,
                             std::string contentType = {}) {
    return WebFormSection{std::move(name), std::move(bytes), std::move(fileName), std::move(contentType)};
  }
};

// How a finished request ended.
enum class WebResult {
  InProgress,
  Success,
  ConnectionError,      // no complete HTTP answer: refused, name lookup, TLS, time-out, cut short
  ProtocolError,        // the answer is not the resource: 400 or above, 3xx (redirect not followed, 304),
                        // or 204/205 where a file, texture, bundle or clip was asked for
  DataProcessingError,  // the answer came but could not be kept: size limit, disk, decoding, checksum
};

}  // namespace engine
