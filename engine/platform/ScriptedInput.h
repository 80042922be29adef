#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/platform/FrameInput.h"

namespace engine {

// Input for headless runs, keyed by frame number (0 = the first frame).
class ScriptedInput {
 public:
  // The last frame a script may name: sixty frames a second for half a year, far from where
  // frame + 1 (a tap's or key's release) could overflow.
  static constexpr std::int64_t kLastFrame = 1'000'000'000;

  void AddPointer(std::int64_t frame, PointerEvent event);
  // A press at `frame` and a release at frame + holdFrames, both at `position`.
  void Tap(std::int64_t frame, glm::vec2 position, int holdFrames = 1);
  void AddKey(std::int64_t frame, KeyCode key, bool pressed);
  void AddText(std::int64_t frame, const std::string& utf8);
  // The window losing (false) or regaining (true) the focus at `frame`.
  void AddFocus(std::int64_t frame, bool focused);

  // From `frame` on, frames last `seconds` / the screen has that size (a window's run replayed
  // headless keeps its own frame times and size).
  void SetFrameTime(std::int64_t frame, float seconds) { m_frameTimes[frame] = seconds; }
  void SetScreenSize(std::int64_t frame, int width, int height) { m_screens[frame] = {width, height}; }

  // Appends what `frame` carries (pointer events, keys, text, focus) as the events of `frameNumber`,
  // and its frame time and screen size where they changed.
  void Record(std::int64_t frameNumber, const FrameInput& frame);
  // The run stops before frame `frame`: a recording replays to where it ended.
  void EndAt(std::int64_t frame) { m_end = frame; }
  std::optional<std::int64_t> EndFrame() const { return m_end; }

  // Adds this frame's scripted events to `frame`; sets its time and screen size where the script
  // gives them for this frame or an earlier one.
  void Fill(std::int64_t frameNumber, FrameInput& frame) const;
  bool Empty() const { return m_frames.empty(); }

  // Reads a JSON script: [{"frame": 10, "tap": [x, y]}, {"frame": 12, "text": "Bob"},
  // {"frame": 13, "key": "Backspace"}, {"frame": 20, "press": [x, y]}, {"frame": 30, "release": [x, y]},
  // {"frame": 25, "move": [x, y]}, {"frame": 40, "keyDown": "a"}, {"frame": 41, "keyUp": "a"},
  // {"frame": 0, "frameTime": 0.0167}, {"frame": 0, "screen": [720, 1280]}, {"frame": 50, "focus": false},
  // {"frame": 900, "end": true}]. "key" presses and releases a frame later; "frameTime" and "screen"
  // hold from their frame on; "focus" false is the window losing the focus, true regaining it; "end"
  // stops the run before that frame. Frames run from 0 to kLastFrame, positions within float range.
  // nullopt and `error` (file and event) on a damaged file.
  static std::optional<ScriptedInput> FromJsonFile(const std::string& path, std::string& error);
  // The script as FromJsonFile reads it: every event in its frame's order, positions exact.
  std::string ToJson() const;
  // Through a file beside `path` renamed over it: false and `error` when it cannot be written,
  // leaving what was there.
  bool WriteJsonFile(const std::string& path, std::string& error) const;

 private:
  struct FrameEvents {
    std::vector<PointerEvent> pointer;
    std::vector<KeyEvent> keys;
    std::string text;
    std::optional<bool> focus;
  };
  struct Size {
    int width = 0;
    int height = 0;
  };
  std::map<std::int64_t, FrameEvents> m_frames;
  std::map<std::int64_t, float> m_frameTimes;
  std::map<std::int64_t, Size> m_screens;
  std::optional<std::int64_t> m_end;
};

}  // namespace engine
