#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/platform/ScriptedInput.h"
#include "engine/image/Texture.h"

namespace engine {

class GlRenderer;

struct WindowSettings {
  int width = 720;            // window size in screen points; portrait like a phone
  int height = 1280;
  std::string title = "bikerace";
  bool vsync = true;
  bool fullscreen = false;    // F11 toggles it at run time
  bool offscreen = false;     // SDL's offscreen video driver (EGL): draws with no display server
  float fixedFrameSeconds = 0.0f;  // > 0: every frame lasts this long, as headless runs do
  std::int64_t frames = -1;        // then the run ends; -1: until the window is closed
};

// The window backend: an SDL2 window with an OpenGL 3.3 core context, input from SDL's events
// (the left mouse button or the first finger is the primary pointer; keys; text input for the
// focused field), the GL renderer for the drawing step, screenshots, and the F11 fullscreen and
// F3 frame-time overlay toggles. Events already in SDL's queue (SDL_PushEvent) are read like the
// player's own, so tests can click and type through it.
class SdlPlatform final : public Platform {
 public:
  // Starts SDL video and opens the window with its GL context; nullptr with an error line when
  // that fails (no display, no GL 3.3). `script` adds scripted input on top of SDL's events.
  static std::unique_ptr<SdlPlatform> Open(const WindowSettings& settings, ScriptedInput script = {});
  // Whether a display server is announced (DISPLAY or WAYLAND_DISPLAY).
  static bool DisplayAnnounced();

  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;
  ~SdlPlatform() override;

  bool BeginFrame(FrameInput& frame) override;
  void EndFrame() override;
  FrameRenderer* Renderer() override;
  GlRenderer& GetRenderer();

  // Whether the screenshots asked for were written: the final one (not taken when the run ends
  // before the frame limit, or with a limit of 0) and every one of the sequence. A sequence shot
  // that cannot be written ends the run: the ones after it would fail alike.
  bool ScreenshotsWritten() const;
  bool FinalScreenshotTried() const { return m_finalScreenshotTried; }
  // A PNG of the frame drawn when the frame limit is reached.
  void SetFinalScreenshot(std::string path) { m_finalScreenshot = std::move(path); }
  // Moves the frame limit `frames` frames on (never past the limit there is), for a run that
  // decides its own end (the autoplayer once its races are played): the last of them is shot
  // when a final screenshot is asked for, and ends the run. The back buffer is not kept after
  // presenting, so the frame that made the decision cannot be shot any more.
  void EndAfterFrames(std::int64_t frames) {
    if (m_settings.frames < 0 || m_frame + frames < m_settings.frames) m_settings.frames = m_frame + frames;
  }
  // A PNG of every `everyFrames`-th frame into `folder` (frame-000060.png, ...).
  void SetScreenshotSequence(int everyFrames, std::string folder);
  // Keeps a copy of the next frame drawn (read back before it is shown), for LastCapture.
  void RequestCapture() { m_captureRequested = true; }
  const Texture& LastCapture() const { return m_lastCapture; }

  // Synthetic events put into SDL's queue as the system would (for tests and tools): they are
  // read by the next BeginFrame like the player's own. Window points count from the top-left,
  // as SDL's do. False when SDL refused the event.
  static bool PushMouseButton(bool pressed, int windowX, int windowY);
  static bool PushMouseMotion(int windowX, int windowY);
  static bool PushFinger(bool down, float normalizedX, float normalizedY, std::int64_t fingerId = 0);
  static bool PushKey(KeyCode key, bool pressed);
  static bool PushText(const std::string& utf8);  // at most 31 bytes per event, as SDL's own
  static bool PushQuit();
  // The window losing (false) or gaining (true) the keyboard focus.
  static bool PushFocus(bool focused);

  std::int64_t FramesRun() const { return m_frame; }
  int DrawableWidth() const { return m_drawableWidth; }
  int DrawableHeight() const { return m_drawableHeight; }
  bool IsFullscreen() const;
  void SetFullscreen(bool fullscreen);

 private:
  struct Window;
  SdlPlatform(const WindowSettings& settings, ScriptedInput script, std::unique_ptr<Window> window);
  void PollEvents(FrameInput& frame);
  void RefreshSizes();

  WindowSettings m_settings;
  ScriptedInput m_script;
  std::unique_ptr<Window> m_window;
  std::unique_ptr<GlRenderer> m_renderer;
  std::int64_t m_frame = 0;
  std::uint64_t m_lastCounter = 0;
  bool m_quit = false;
  int m_windowWidth = 0;
  int m_windowHeight = 0;
  int m_drawableWidth = 0;
  int m_drawableHeight = 0;
  std::int64_t m_primaryFinger = -1;  // SDL finger id of the primary pointer, -1 when none
  std::string m_finalScreenshot;
  bool m_finalScreenshotTried = false;
  bool m_finalScreenshotWritten = false;
  bool m_screenshotFailed = false;
  int m_sequenceEvery = 0;
  std::string m_sequenceFolder;
  bool m_captureRequested = false;
  Texture m_lastCapture;
};

}  // namespace engine
