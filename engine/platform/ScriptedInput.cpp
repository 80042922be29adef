/*
 * Keeps input in maps keyed by frame number and converts between these maps, FrameInput values and
 * JSON text. Events belong to a single frame, while a frame time or screen size holds until the
 * next setting, so Fill looks the two up differently. Record goes the other way, from a filled
 * frame into the maps, and ToJson writes the notation FromJsonFile reads, so a recorded run can be
 * saved and replayed. Both JSON directions share one table of key names.
 */
#include "engine/platform/ScriptedInput.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Every key a frame can carry, by its script name; letters and digits are named by themselves.
const std::map<std::string, KeyCode>& KeyNames() {
  // Built on the first call and shared afterwards; C++ makes the initialization of a local static
  // thread-safe.
  static const std::map<std::string, KeyCode> kNames = [] {
    std::map<std::string, KeyCode> names = {
        {"Backspace", KeyCode::Backspace},   {"Return", KeyCode::Return},         {"Escape", KeyCode::Escape},
        {"Space", KeyCode::Space},           {"Tab", KeyCode::Tab},               {"Delete", KeyCode::Delete},
        {"Left", KeyCode::LeftArrow},        {"Right", KeyCode::RightArrow},      {"Up", KeyCode::UpArrow},
        {"Down", KeyCode::DownArrow},        {"LeftShift", KeyCode::LeftShift},   {"RightShift", KeyCode::RightShift},
        {"LeftControl", KeyCode::LeftControl}, {"RightControl", KeyCode::RightControl},
        {"LeftAlt", KeyCode::LeftAlt},       {"RightAlt", KeyCode::RightAlt}};
    // The sum needs F1 to F12 to be consecutive in KeyCode: "F5" becomes F1 + 5 - 1, four past F1.
    for (int f = 1; f <= 12; ++f)
      names["F" + std::to_string(f)] = static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + f - 1);
    // The character's own value becomes the code, so "a" is 97 and "0" is 48; KeyCode has to keep
    // ASCII values for letters and digits.
    for (char c = 'a'; c <= 'z'; ++c) names[std::string(1, c)] = static_cast<KeyCode>(c);
    for (char c = '0'; c <= '9'; ++c) names[std::string(1, c)] = static_cast<KeyCode>(c);
    return names;
  }();
  return kNames;
}

// Names are case sensitive: "a" and "Backspace" are found, "A" and "backspace" are not.
std::optional<KeyCode> KeyByName(const std::string& name) {
  if (auto it = KeyNames().find(name); it != KeyNames().end()) return it->second;
  return std::nullopt;
}

// Empty for a key the scripts cannot name (KeyCode::None).
std::string NameOfKey(KeyCode key) {
  // A linear scan, as the map is sorted by name and not by code; ToJson pays for it once per key
  // event.
  for (const auto& [name, code] : KeyNames())
    if (code == key) return name;
  return {};
}

// Each float widens to double without loss and the JSON text has enough digits to restore that
// double, so a position reads back unchanged.
nlohmann::json Point(glm::vec2 p) { return nlohmann::json::array({p.x, p.y}); }

}  // namespace

// The map entry appears with the first event of a frame, and events of one frame keep the order in
// which they were added.
void ScriptedInput::AddPointer(std::int64_t frame, PointerEvent event) { m_frames[frame].pointer.push_back(event); }

// With the default hold, a tap at frame 10 presses in 10 and releases in 11. A hold of 0 or less
// puts both in one frame, the press still first because it is added first.
void ScriptedInput::Tap(std::int64_t frame, glm::vec2 position, int holdFrames) {
  AddPointer(frame, {PointerEvent::Kind::Press, position});
  AddPointer(frame + std::max(0, holdFrames), {PointerEvent::Kind::Release, position});
}

// Keys and pointer events are separate lists, so the order between a key and a press in the same
// frame is not kept.
void ScriptedInput::AddKey(std::int64_t frame, KeyCode key, bool pressed) { m_frames[frame].keys.push_back({key, pressed}); }

// Texts for the same frame are joined: "Bo" and then "b" arrive as "Bob".
void ScriptedInput::AddText(std::int64_t frame, const std::string& utf8) { m_frames[frame].text += utf8; }

// A second call for the same frame replaces the first, in line with FrameInput, where the last
// change wins.
void ScriptedInput::AddFocus(std::int64_t frame, bool focused) { m_frames[frame].focus = focused; }

// Adds to the frame without clearing it, so a backend can mix the script with live input. Nothing
// is used up: the same frame number can be filled again.
void ScriptedInput::Fill(std::int64_t frameNumber, FrameInput& frame) const {
  // The last setting at or before this frame.
  if (auto time = m_frameTimes.upper_bound(frameNumber); time != m_frameTimes.begin())
    frame.deltaSeconds = std::prev(time)->second;
  // With sizes set at 0 and 100, frame 99 finds the entry for 100 and steps back to 0, while frame
  // 100 steps back to 100 itself. Before the first setting the search returns begin() and the
  // caller's values stay.
  if (auto screen = m_screens.upper_bound(frameNumber); screen != m_screens.begin()) {
    frame.screenWidth = std::prev(screen)->second.width;
    frame.screenHeight = std::prev(screen)->second.height;
  }
  auto it = m_frames.find(frameNumber);
  if (it == m_frames.end()) return;
  frame.pointerEvents.insert(frame.pointerEvents.end(), it->second.pointer.begin(), it->second.pointer.end());
  frame.keyEvents.insert(frame.keyEvents.end(), it->second.keys.begin(), it->second.keys.end());
  frame.text += it->second.text;
  // A scripted focus change replaces one that is already in the frame; without one, the existing
  // value stays.
  if (it->second.focus) frame.focus = it->second.focus;
}

// Needs rising frame numbers, because each setting is compared with the one at the highest frame
// so far. Frame times of 0.016, 0.016 and 0.02 store two entries, the first and the third.
void ScriptedInput::Record(std::int64_t frameNumber, const FrameInput& frame) {
  if (m_frameTimes.empty() || std::prev(m_frameTimes.end())->second != frame.deltaSeconds)
    SetFrameTime(frameNumber, frame.deltaSeconds);
  if (m_screens.empty() || std::prev(m_screens.end())->second.width != frame.screenWidth ||
      std::prev(m_screens.end())->second.height != frame.screenHeight)
    SetScreenSize(frameNumber, frame.screenWidth, frame.screenHeight);
  // A frame without events gets no entry in m_frames, since the calls from here on run just for
  // what is present.
  for (const PointerEvent& event : frame.pointerEvents) AddPointer(frameNumber, event);
  for (const KeyEvent& key : frame.keyEvents) AddKey(frameNumber, key.key, key.pressed);
  if (!frame.text.empty()) AddText(frameNumber, frame.text);
  if (frame.focus) AddFocus(frameNumber, *frame.focus);
}

// A tap comes out as a press and a release, and a key as keyDown and keyUp, because the maps hold
// the separate events and not the call that made them.
std::string ScriptedInput::ToJson() const {
  nlohmann::json script = nlohmann::json::array();
  // A braced list of pairs that start with strings becomes a JSON object, such as {"frame": 12,
  // "text": "Bob"}.
  auto entry = [](std::int64_t frame, const char* kind, nlohmann::json value) {
    return nlohmann::json{{"frame", frame}, {kind, std::move(value)}};
  };
  // Settings first in their frame, so the events of that frame already see them.
  std::map<std::int64_t, std::vector<nlohmann::json>> settings;
  for (const auto& [frame, seconds] : m_frameTimes) settings[frame].push_back(entry(frame, "frameTime", seconds));
  for (const auto& [frame, size] : m_screens)
    settings[frame].push_back(entry(frame, "screen", nlohmann::json::array({size.width, size.height})));
  // Writes the waiting settings up to and including `last` and erases them, so none is written
  // twice. With settings at 0, 5 and 20 and events at 5 alone, the loop below writes 0 and 5, and
  // the call after it writes 20.
  auto settingsUpTo = [&](std::int64_t last) {
    while (!settings.empty() && settings.begin()->first <= last) {
      for (auto& setting : settings.begin()->second) script.push_back(std::move(setting));
      settings.erase(settings.begin());
    }
  };
  for (const auto& [frame, events] : m_frames) {
    settingsUpTo(frame);
    for (const PointerEvent& event : events.pointer) {
      const char* kind = event.kind == PointerEvent::Kind::Press     ? "press"
                         : event.kind == PointerEvent::Kind::Release ? "release"
                                                                     : "move";
      script.push_back(entry(frame, kind, Point(event.position)));
    }
    for (const KeyEvent& key : events.keys)
      // A key without a script name (none reaches a frame today) cannot be replayed; it is left out.
      if (const std::string name = NameOfKey(key.key); !name.empty())
        script.push_back(entry(frame, key.pressed ? "keyDown" : "keyUp", name));
    if (!events.text.empty()) script.push_back(entry(frame, "text", events.text));
    if (events.focus) script.push_back(entry(frame, "focus", *events.focus));
  }
  settingsUpTo(kLastFrame);
  // Its place in the array has no effect on reading, which just stores the frame number.
  if (m_end) script.push_back(entry(*m_end, "end", true));
  // One event per line: a recording stays readable and diffs well.
  std::string text = "[\n";
  // JSON allows no comma after the last element. An empty script gives an empty array, which
  // FromJsonFile accepts.
  for (std::size_t i = 0; i < script.size(); ++i) text += "  " + script[i].dump() + (i + 1 < script.size() ? ",\n" : "\n");
  return text + "]\n";
}

bool ScriptedInput::WriteJsonFile(const std::string& path, std::string& error) const {
  // Into a file beside it first, so a failed write never leaves half a script where one was.
  const std::string temporary = path + ".part";
  {
    // The enclosing block closes the file before the rename. Binary mode keeps line ends as they
    // are on every platform.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = path + ": cannot write the input script";
      return false;
    }
    out << ToJson();
    // Pushes out the buffered bytes now, so that a full disk shows in the check below; the
    // destructor would swallow the error.
    out.flush();
    if (!out) {
      error = path + ": writing the input script failed";
      std::remove(temporary.c_str());
      return false;
    }
  }
  // On POSIX systems the rename replaces an existing file in one step, so a reader finds either
  // the old script or the new one.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = path + ": cannot write the input script";
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// The first bad event ends the reading, and nothing read before it is returned. Entries may come
// in any frame order, as the maps sort them.
std::optional<ScriptedInput> ScriptedInput::FromJsonFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot open the input script";
    return std::nullopt;
  }
  nlohmann::json script;
  try {
    script = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    error = path + ": malformed JSON at byte " + std::to_string(e.byte);
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {
    // Numbers beyond the range of double, for one.
    error = path + ": malformed JSON: " + e.what();
    return std::nullopt;
  }
  if (!script.is_array()) {
    error = path + ": an input script is an array of events";
    return std::nullopt;
  }
  ScriptedInput input;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const auto& entry = script[i];
    // Events are counted from 0, so the second entry is reported as "event 1".
    const std::string where = path + ": event " + std::to_string(i);
    // The order matters: the lookups need an object that has the member. A frame written as 10.0
    // is a float to the parser and is refused.
    if (!entry.is_object() || !entry.contains("frame") || !entry["frame"].is_number_integer()) {
      error = where + ": needs an integer \"frame\"";
      return std::nullopt;
    }
    // Read unsigned ones as such: a number beyond INT64_MAX must not wrap to a small frame.
    const auto& frameValue = entry["frame"];
    // The parser stores 10 as unsigned and -1 as signed, so each kind is compared in its own type.
    if (frameValue.is_number_unsigned() ? frameValue.get<std::uint64_t>() > static_cast<std::uint64_t>(kLastFrame)
                                        : frameValue.get<std::int64_t>() < 0 || frameValue.get<std::int64_t>() > kLastFrame) {
      error = where + ": \"frame\" must be from 0 to " + std::to_string(kLastFrame);
      return std::nullopt;
    }
    const std::int64_t frame = frameValue.get<std::int64_t>();
    // Empty when the position was read; what is wrong with it otherwise.
    auto point = [&](const char* key, glm::vec2& out) -> std::string {
      // `entry` is const, and reading a missing member of a const object is undefined, so callers
      // check contains() first.
      const auto& p = entry[key];
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return "needs [x, y]";
      const double x = p[0].get<double>(), y = p[1].get<double>();
      // Beyond float range the conversion is undefined.
      constexpr double kFloatMax = std::numeric_limits<float>::max();
      if (std::abs(x) > kFloatMax || std::abs(y) > kFloatMax) return "lies beyond float range";
      out = {static_cast<float>(x), static_cast<float>(y)};
      return {};
    };
    glm::vec2 position{0.0f};
    bool known = false;
    // One entry may hold several of these. They are applied in the order of this list, not in
    // their order in the file.
    for (const char* kind : {"tap", "press", "release", "move"}) {
      if (!entry.contains(kind)) continue;
      known = true;
      if (const std::string problem = point(kind, position); !problem.empty()) {
        error = where + ": \"" + kind + "\" " + problem;
        return std::nullopt;
      }
      const std::string k = kind;
      if (k == "tap") input.Tap(frame, position);
      else if (k == "press") input.AddPointer(frame, {PointerEvent::Kind::Press, position});
      else if (k == "release") input.AddPointer(frame, {PointerEvent::Kind::Release, position});
      else input.AddPointer(frame, {PointerEvent::Kind::Move, position});
    }
    if (entry.contains("text")) {
      known = true;
      if (!entry["text"].is_string()) {
        error = where + ": \"text\" needs a string";
        return std::nullopt;
      }
      input.AddText(frame, entry["text"].get<std::string>());
    }
    if (entry.contains("key")) {
      known = true;
      // A value that is not a string ends in the same "unknown key" error as a name missing from
      // the table.
      auto key = entry["key"].is_string() ? KeyByName(entry["key"].get<std::string>()) : std::nullopt;
      if (!key) {
        error = where + ": unknown key";
        return std::nullopt;
      }
      // A key at frame 13 goes down in 13 and up in 14.
      input.AddKey(frame, *key, true);
      input.AddKey(frame + 1, *key, false);
    }
    // An entry with both is a press followed by a release within the same frame.
    for (const char* kind : {"keyDown", "keyUp"}) {
      if (!entry.contains(kind)) continue;
      known = true;
      auto key = entry[kind].is_string() ? KeyByName(entry[kind].get<std::string>()) : std::nullopt;
      if (!key) {
        error = where + ": unknown key";
        return std::nullopt;
      }
      input.AddKey(frame, *key, std::string(kind) == "keyDown");
    }
    if (entry.contains("frameTime")) {
      known = true;
      const auto& seconds = entry["frameTime"];
      // As long as a headless frame may last, or nothing (a window's frame can take no time).
      if (!seconds.is_number() || !(seconds.get<double>() >= 0.0 && seconds.get<double>() <= 1.0)) {
        error = where + ": \"frameTime\" needs seconds from 0 to 1";
        return std::nullopt;
      }
      input.SetFrameTime(frame, seconds.get<float>());
    }
    if (entry.contains("screen")) {
      known = true;
      const auto& size = entry["screen"];
      // A number beyond INT64_MAX turns negative when read as int64 and fails the lower bound.
      // 720.0 is refused too, as it is not an integer.
      auto side = [](const nlohmann::json& v) { return v.is_number_integer() && v.get<std::int64_t>() >= 1 && v.get<std::int64_t>() <= 16384; };
      if (!size.is_array() || size.size() != 2 || !side(size[0]) || !side(size[1])) {
        error = where + ": \"screen\" needs [width, height], each from 1 to 16384";
        return std::nullopt;
      }
      input.SetScreenSize(frame, size[0].get<int>(), size[1].get<int>());
    }
    if (entry.contains("end")) {
      known = true;
      if (!entry["end"].is_boolean()) {
        error = where + ": \"end\" needs true or false";
        return std::nullopt;
      }
      // The earliest end wins: 900 and 300 give 300, in either order. "end": false is accepted and
      // changes nothing.
      if (entry["end"].get<bool>() && (!input.m_end || frame < *input.m_end)) input.m_end = frame;
    }
    if (entry.contains("focus")) {
      known = true;
      if (!entry["focus"].is_boolean()) {
        error = where + ": \"focus\" needs true or false";
        return std::nullopt;
      }
      input.AddFocus(frame, entry["focus"].get<bool>());
    }
    // Catches an entry whose kind is misspelled or absent; an unknown name beside a known one is
    // ignored.
    if (!known) {
      error = where + ": no tap, press, release, move, text, key, keyDown, keyUp, frameTime, screen, focus or end";
      return std::nullopt;
    }
  }
  return input;
}

}  // namespace engine
