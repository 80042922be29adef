#include "engine/image/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace engine {
namespace {

// Progressive files can repeat scans without end, each one a pass over the whole image; real
// encoders write a dozen or so. libjpeg-turbo's own tools stop at the same count.
constexpr int kMaxScans = 500;

// libjpeg reports errors through a callback that must not return: it jumps back to Read with
// the library's text, instead of printing it and ending the program.
struct ErrorHandler {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr info) {
  auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
  (*info->err->format_message)(info, handler->message);
  std::longjmp(handler->jump, 1);
}

// Level -1 is a warning about damaged data ("premature end of JPEG file", "corrupt JPEG data"):
// the library would go on with made-up pixels, so it ends the decode. Trace levels are dropped.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0) OnError(info);
}

void OnProgress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number <= kMaxScans) return;
  auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
  std::snprintf(handler->message, sizeof handler->message, "more than %d scans", kMaxScans);
  std::longjmp(handler->jump, 1);
}

// What Read fills in; it lives in the caller's frame, so nothing the jump skips owns memory.
struct ReadState {
  std::span<const std::uint8_t> encoded;
  std::size_t maxDecodedBytes = 0;
  jpeg_decompress_struct info{};
  ErrorHandler errors{};
  jpeg_progress_mgr progress{};
  std::vector<std::uint8_t> pixels;
  std::string error;
  bool headerRead = false;
  int width = 0;
  int height = 0;
};

// The only frame between setjmp and the library: it holds no objects with destructors, and
// everything it changes after setjmp lives in `state`, which is not a local of this frame.
bool Read(ReadState* state) {
  jpeg_decompress_struct* info = &state->info;
  info->err = jpeg_std_error(&state->errors.base);
  state->errors.base.error_exit = &OnError;
  state->errors.base.emit_message = &OnMessage;
  if (setjmp(state->errors.jump)) {
    state->error = std::string(state->headerRead ? "image could not be decoded: " : "image could not be read: ") +
                   state->errors.message;
    jpeg_destroy_decompress(info);
    return false;
  }
  jpeg_create_decompress(info);
  state->progress.progress_monitor = &OnProgress;
  info->progress = &state->progress;
  jpeg_mem_src(info, state->encoded.data(), static_cast<unsigned long>(state->encoded.size()));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
    state->error = "image could not be read: no image in the JPEG stream";
    jpeg_destroy_decompress(info);
    return false;
  }
  state->headerRead = true;
  if (!Texture::FitsDecodeLimit(info->image_width, info->image_height, state->maxDecodedBytes, state->error)) {
    jpeg_destroy_decompress(info);
    return false;
  }
  info->out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(info);
  const std::size_t rowBytes = static_cast<std::size_t>(info->output_width) * 4u;
  state->pixels.resize(rowBytes * info->output_height);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = state->pixels.data() + static_cast<std::size_t>(info->output_scanline) * rowBytes;
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  state->width = static_cast<int>(info->output_width);
  state->height = static_cast<int>(info->output_height);
  jpeg_destroy_decompress(info);
  return true;
}

}  // namespace

bool JpegDecoder::Matches(std::span<const std::uint8_t> encoded) {
  return encoded.size() >= 3 && encoded[0] == 0xFF && encoded[1] == 0xD8 && encoded[2] == 0xFF;
}

std::optional<Texture> JpegDecoder::Decode(std::span<const std::uint8_t> encoded, std::size_t maxDecodedBytes,
                                           std::string& error) {
  ReadState state;
  state.encoded = encoded;
  state.maxDecodedBytes = maxDecodedBytes;
  if (!Read(&state)) {
    error = std::move(state.error);
    return std::nullopt;
  }
  return Texture(state.width, state.height, std::move(state.pixels));
}

}  // namespace engine
