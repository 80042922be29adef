/*
 * Turns an SDL window with an OpenGL context into per-frame input and presentation. Open creates
 * window and context before the constructor makes the renderer, and teardown runs in reverse,
 * because GL objects need their context. BeginFrame drains SDL's event queue, sets the frame time
 * and merges the script; after drawing, EndFrame reads any screenshots and swaps the buffers. The
 * Push methods post into that same queue, so their events take the path of real input. Window size
 * in points and drawable size in pixels are kept side by side for converting positions, and
 * RefreshSizes updates both together.
 */
#include "engine/platform/SdlPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/log/Log.h"
#include "engine/platform/FrameInput.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Screenshot.h"

namespace engine {

// Owns the window, the context and one start of SDL's video subsystem, so an early return from
// Open cleans up through it.
struct SdlPlatform::Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  ~Window() {
    // The context goes before the window it was made for, and the subsystem last. Either pointer
    // is null when Open gave up before creating it.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {

// A frame that stalled (window dragged, debugger) counts as this long at most.
constexpr float kMaxFrameSeconds = 0.25f;

// Letters and digits have their ASCII values in SDL, and the cast carries these over unchanged.
// Keys without a counterpart become None, which PollEvents drops.
KeyCode ToKeyCode(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(key);
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(key);
  // Counts from F1 on both sides, as the two enums give function keys different values: SDLK_F5 is
  // four past SDLK_F1 and lands four past KeyCode::F1.
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    // Both Enter keys become Return, so ToSdlKey can give back just the main one.
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

// Moves to 10, 11 and 12 followed by a press store one move to 12 and then the press. A press or
// release between two moves keeps them apart, so a drag still starts and ends where it did.
void AddPointer(FrameInput& frame, PointerEvent::Kind kind, glm::vec2 position) {
  // Many motion events arrive per frame; only the last position between presses matters.
  if (kind == PointerEvent::Kind::Move && !frame.pointerEvents.empty() &&
      frame.pointerEvents.back().kind == PointerEvent::Kind::Move) {
    frame.pointerEvents.back().position = position;
    return;
  }
  frame.pointerEvents.push_back(PointerEvent{kind, position});
}

// The reverse of ToKeyCode, for PushKey; a key added to one needs adding to the other. An unmapped
// key becomes SDLK_UNKNOWN, which PollEvents then drops as None.
SDL_Keycode ToSdlKey(KeyCode key) {
  const int code = static_cast<int>(key);
  if ((key >= KeyCode::A && key <= KeyCode::Z) || (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9)) return code;
  if (key >= KeyCode::F1 && key <= KeyCode::F12) return SDLK_F1 + (code - static_cast<int>(KeyCode::F1));
  switch (key) {
    case KeyCode::Backspace: return SDLK_BACKSPACE;
    case KeyCode::Tab: return SDLK_TAB;
    case KeyCode::Return: return SDLK_RETURN;
    case KeyCode::Escape: return SDLK_ESCAPE;
    case KeyCode::Space: return SDLK_SPACE;
    case KeyCode::Delete: return SDLK_DELETE;
    case KeyCode::UpArrow: return SDLK_UP;
    case KeyCode::DownArrow: return SDLK_DOWN;
    case KeyCode::LeftArrow: return SDLK_LEFT;
    case KeyCode::RightArrow: return SDLK_RIGHT;
    case KeyCode::LeftShift: return SDLK_LSHIFT;
    case KeyCode::RightShift: return SDLK_RSHIFT;
    case KeyCode::LeftControl: return SDLK_LCTRL;
    case KeyCode::RightControl: return SDLK_RCTRL;
    case KeyCode::LeftAlt: return SDLK_LALT;
    case KeyCode::RightAlt: return SDLK_RALT;
    default: return SDLK_UNKNOWN;
  }
}

// SDL copies the event into its queue, so a local one will do. It returns 1 when queued, 0 when a
// filter dropped it and a negative number on failure; the last two both count as false.
bool Push(SDL_Event& event) { return SDL_PushEvent(&event) == 1; }

}  // namespace

// Takes window points with y down, as SDL reports them; PollEvents scales and flips them. The
// zeroed `which` differs from SDL_TOUCH_MOUSEID, so the event is not dropped as a touch copy.
bool SdlPlatform::PushMouseButton(bool pressed, int windowX, int windowY) {
  SDL_Event event{};
  event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = windowX;
  event.button.y = windowY;
  return Push(event);
}

bool SdlPlatform::PushMouseMotion(int windowX, int windowY) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = windowX;
  event.motion.y = windowY;
  return Push(event);
}

// Positions are fractions of the window from 0 to 1, y down. PollEvents follows one finger at a
// time, so a second id pushed while the first is down has no effect.
bool SdlPlatform::PushFinger(bool down, float normalizedX, float normalizedY, std::int64_t fingerId) {
  SDL_Event event{};
  event.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
  event.tfinger.fingerId = static_cast<SDL_FingerID>(fingerId);
  event.tfinger.x = normalizedX;
  event.tfinger.y = normalizedY;
  event.tfinger.pressure = 1.0f;
  return Push(event);
}

// The zeroed `repeat` makes this a fresh press, so a pushed F3 or F11 works the window's toggles.
bool SdlPlatform::PushKey(KeyCode key, bool pressed) {
  SDL_Event event{};
  event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = ToSdlKey(key);
  return Push(event);
}

bool SdlPlatform::PushText(const std::string& utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // The event's array also holds the terminator: of SDL2's 32 bytes, 31 are for text. Longer text
  // is refused whole, as cutting it could split a UTF-8 character.
  if (utf8.size() >= sizeof event.text.text) return false;
  SDL_strlcpy(event.text.text, utf8.c_str(), sizeof event.text.text);
  return Push(event);
}

bool SdlPlatform::PushFocus(bool focused) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return Push(event);
}

bool SdlPlatform::PushQuit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return Push(event);
}

// Looks at the environment alone and opens nothing, so it can be asked before Open. A variable
// that is set but empty counts as no display.
bool SdlPlatform::DisplayAnnounced() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// A failure to start video, open the window or create the context is logged and gives nullptr.
std::unique_ptr<SdlPlatform> SdlPlatform::Open(const WindowSettings& settings, ScriptedInput script) {
  // SDL picks its video driver during initialization, so the hint has to come first. Override
  // priority lets it win over an SDL_VIDEODRIVER environment variable.
  if (settings.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  // Touch screens also send synthesized mouse events; the fingers are read directly instead.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("Window: SDL video could not start: ") + SDL_GetError());
    return nullptr;
  }
  // Made after the subsystem started and not before: ~Window quits video unconditionally, which
  // must pair with a successful start.
  auto window = std::make_unique<Window>();
  // SDL reads these attributes when it creates the window and the context, so setting them later
  // would have no effect on either.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // With high DPI allowed, the drawable can have more pixels than the window has points, which is
  // why both sizes are tracked.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    settings.width, settings.height, flags);
  if (!window->window) {
    Log::Error(std::string("Window: could not be opened: ") + SDL_GetError());
    return nullptr;
  }
  window->context = SDL_GL_CreateContext(window->window);
  if (!window->context) {
    Log::Error(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
    return nullptr;
  }
  // The glGetString calls below and the renderer made in the constructor need a current context.
  SDL_GL_MakeCurrent(window->window, window->context);
  // Offscreen surfaces have no swap interval to set; that is not worth a warning.
  if (SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0) != 0 && settings.vsync && !settings.offscreen)
    Log::Warning(std::string("Window: vsync unavailable: ") + SDL_GetError());
  Log::Info(std::string("Window: ") + SDL_GetCurrentVideoDriver() + ", " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  // SDL sends SDL_TEXTINPUT events just while text input is on; the destructor turns it off again.
  SDL_StartTextInput();
  return std::unique_ptr<SdlPlatform>(new SdlPlatform(settings, std::move(script), std::move(window)));
}

SdlPlatform::SdlPlatform(const WindowSettings& settings, ScriptedInput script, std::unique_ptr<Window> window)
    : m_settings(settings), m_script(std::move(script)), m_window(std::move(window)) {
  // The renderer has to exist before RefreshSizes, which passes it the drawable size.
  m_renderer = std::make_unique<GlRenderer>();
  RefreshSizes();
}

SdlPlatform::~SdlPlatform() {
  SDL_StopTextInput();
  m_renderer.reset();  // its GL objects go while the context is still there
}

FrameRenderer* SdlPlatform::Renderer() { return m_renderer.get(); }
GlRenderer& SdlPlatform::GetRenderer() { return *m_renderer; }

// True when no picture was asked for. With a final screenshot set it stays false until that is
// written, so a run that quits early reports false.
bool SdlPlatform::ScreenshotsWritten() const {
  return !m_screenshotFailed && (m_finalScreenshot.empty() || m_finalScreenshotWritten);
}

// An interval of 10 saves frames 10, 20, 30 and so on; 0 or less turns the sequence off.
void SdlPlatform::SetScreenshotSequence(int everyFrames, std::string folder) {
  m_sequenceEvery = std::max(0, everyFrames);
  m_sequenceFolder = std::move(folder);
}

// Asks SDL and keeps no flag of its own, so a failed switch cannot leave a wrong answer behind.
bool SdlPlatform::IsFullscreen() const {
  return (SDL_GetWindowFlags(m_window->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlPlatform::SetFullscreen(bool fullscreen) {
  if (SDL_SetWindowFullscreen(m_window->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning(std::string("Window: fullscreen switch failed: ") + SDL_GetError());
  // Done here without waiting for SDL's size event, so BeginFrame can report the new size in the
  // frame of the key press.
  RefreshSizes();
}

void SdlPlatform::RefreshSizes() {
  SDL_GetWindowSize(m_window->window, &m_windowWidth, &m_windowHeight);
  SDL_GL_GetDrawableSize(m_window->window, &m_drawableWidth, &m_drawableHeight);
  // PollEvents divides by the window size, so it must not be zero. The drawable size stands in,
  // which makes the scale 1, or 1 point if that is zero as well.
  if (m_windowWidth <= 0) m_windowWidth = std::max(1, m_drawableWidth);
  if (m_windowHeight <= 0) m_windowHeight = std::max(1, m_drawableHeight);
  m_renderer->SetDrawableSize(m_drawableWidth, m_drawableHeight);
}

// Events are polled before the quit and limit checks, so a close request ends the run without
// another frame.
bool SdlPlatform::BeginFrame(FrameInput& frame) {
  frame.Clear();
  PollEvents(frame);
  if (m_quit) return false;
  // A negative limit means no limit; 0 ends the run before its first frame.
  if (m_settings.frames >= 0 && m_frame >= m_settings.frames) return false;

  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (m_settings.fixedFrameSeconds > 0.0f) {
    // A fixed length ignores the clock. Without one, the first frame has no earlier count to
    // measure from and keeps the default that Clear set.
    frame.deltaSeconds = m_settings.fixedFrameSeconds;
  } else if (m_lastCounter != 0) {
    // At a million counts a second, a difference of 16,000 is 0.016 seconds; a three-second stall
    // is cut to 0.25.
    const double seconds = static_cast<double>(now - m_lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
    frame.deltaSeconds = std::clamp(static_cast<float>(seconds), 0.0f, kMaxFrameSeconds);
  }
  m_lastCounter = now;
  // Comes after live input and timing, so scripted events follow the window's own and a scripted
  // frame time replaces the measured or fixed one. A scripted screen size is overwritten below by
  // the real one.
  m_script.Fill(m_frame, frame);
  // The window's own keys, typed or scripted; the game sees them too.
  for (const KeyEvent& key : frame.keyEvents) {
    // A toggle on the release as well would undo the one on the press.
    if (!key.pressed) continue;
    if (key.key == KeyCode::F11) SetFullscreen(!IsFullscreen());
    if (key.key == KeyCode::F3) m_renderer->ToggleOverlay();
  }
  // After the toggles: fullscreen changes the size at once.
  frame.screenWidth = m_drawableWidth;
  frame.screenHeight = m_drawableHeight;
  // The script saw this frame's number counted from 0; from here on m_frame includes the frame, so
  // EndFrame sees 1 for the first.
  ++m_frame;
  return true;
}

// Empties the queue in arrival order. A resize in the middle changes the scale for the events
// behind it, since the conversions read the sizes when they are called.
void SdlPlatform::PollEvents(FrameInput& frame) {
  // Window points to drawable pixels, y flipped to count from the bottom.
  auto toPixels = [this](float x, float y) {
    // In a 400 by 300 window with an 800 by 600 drawable, a mouse at (100, 50) becomes (200, 600 -
    // 100) = (200, 500).
    const float sx = static_cast<float>(m_drawableWidth) / static_cast<float>(m_windowWidth);
    const float sy = static_cast<float>(m_drawableHeight) / static_cast<float>(m_windowHeight);
    return glm::vec2(x * sx, static_cast<float>(m_drawableHeight) - y * sy);
  };
  auto fingerToPixels = [this](float nx, float ny) {
    // Finger positions are already fractions, so the window size plays no part: (0.5, 0.25) on 800
    // by 600 becomes (400, 450).
    return glm::vec2(nx * static_cast<float>(m_drawableWidth), (1.0f - ny) * static_cast<float>(m_drawableHeight));
  };

  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        // The loop goes on to drain the queue; BeginFrame looks at the flag afterwards.
        m_quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)
          RefreshSizes();
        else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
          m_quit = true;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          frame.focus = false;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          frame.focus = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // A mouse event made from a touch would repeat the finger's own press, so it is dropped
        // here even if the hint set in Open did not stop it.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        AddPointer(frame, event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Press : PointerEvent::Kind::Release,
                   toPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        AddPointer(frame, PointerEvent::Kind::Move,
                   toPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        break;
      case SDL_FINGERDOWN:
        // The first finger down drives the pointer until it lifts, and others are ignored
        // meanwhile. One still down at that point does not take over; it has to touch again.
        if (m_primaryFinger >= 0) break;
        m_primaryFinger = static_cast<std::int64_t>(event.tfinger.fingerId);
        AddPointer(frame, PointerEvent::Kind::Press, fingerToPixels(event.tfinger.x, event.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        if (static_cast<std::int64_t>(event.tfinger.fingerId) != m_primaryFinger) break;
        AddPointer(frame, PointerEvent::Kind::Move, fingerToPixels(event.tfinger.x, event.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (static_cast<std::int64_t>(event.tfinger.fingerId) != m_primaryFinger) break;
        m_primaryFinger = -1;
        AddPointer(frame, PointerEvent::Kind::Release, fingerToPixels(event.tfinger.x, event.tfinger.y));
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool pressed = event.type == SDL_KEYDOWN;
        const KeyCode key = ToKeyCode(event.key.keysym.sym);
        // Held keys repeat as presses, so a held Backspace keeps deleting; the window's own
        // toggles ignore the repeats.
        if (pressed && event.key.repeat && (key == KeyCode::F3 || key == KeyCode::F11)) break;
        if (key != KeyCode::None) frame.keyEvents.push_back(KeyEvent{key, pressed});
        break;
      }
      case SDL_TEXTINPUT:
        // One frame can bring several text events, and they are joined in order.
        frame.text += event.text.text;
        break;
      default:
        break;
    }
  }
}

void SdlPlatform::EndFrame() {
  // m_frame already counts this frame, so an interval of 10 first fires on the tenth.
  const bool sequenceShot = m_sequenceEvery > 0 && m_frame % m_sequenceEvery == 0;
  // A final shot needs a frame limit, as otherwise no frame is known to be the last.
  const bool finalShot = !m_finalScreenshot.empty() && m_settings.frames >= 0 && m_frame == m_settings.frames;
  if (sequenceShot || finalShot || m_captureRequested) {
    // Read before the swap, because the back buffer's content is undefined after it. One read
    // serves all three uses.
    Texture picture = Screenshot::ReadFramebuffer(m_drawableWidth, m_drawableHeight);
    if (sequenceShot) {
      char name[32];
      // Zero padding makes files sort by frame, as in frame-000120.png. Even a 19-digit count
      // fits: 6 + 19 + 4 characters and the terminator make 30 bytes.
      std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(m_frame));
      if (!Screenshot::SavePng(picture, m_sequenceFolder + "/" + name)) {
        m_screenshotFailed = true;
        // Takes effect at the next BeginFrame; this frame is still presented.
        m_quit = true;
      }
    }
    if (finalShot) {
      m_finalScreenshotTried = true;
      m_finalScreenshotWritten = Screenshot::SavePng(picture, m_finalScreenshot);
      if (m_finalScreenshotWritten) Log::Info("Screenshot written: " + m_finalScreenshot);
      else m_screenshotFailed = true;
    }
    if (m_captureRequested) {
      // The picture is moved away here, so this has to follow both PNG writes.
      m_lastCapture = std::move(picture);
      m_captureRequested = false;
    }
  }
  // Times the swap alone, which can wait for the display when vsync is on, so the renderer
  // receives that wait as a separate figure.
  const auto presentStart = std::chrono::steady_clock::now();
  SDL_GL_SwapWindow(m_window->window);
  if (m_renderer)
    m_renderer->FramePresented(std::chrono::duration<double>(std::chrono::steady_clock::now() - presentStart).count());
}

}  // namespace engine
