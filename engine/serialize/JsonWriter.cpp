/*
 * Builds a JSON tree from a sequence of calls by keeping the unfinished containers on a stack. A
 * finished value goes into the innermost open container, or becomes the root when none is open. A
 * container joins its parent only when it ends, so Text shows nothing of one still open.
 */
#include "engine/serialize/JsonWriter.h"

#include <cassert>
#include <cmath>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct JsonWriter::Impl {
  using Json = nlohmann::ordered_json;
  struct Open {
    Json value;
    std::string key;  // the key the value goes under in its parent object
  };
  std::vector<Open> open;  // the containers begun and not yet ended, outermost first
  std::string pendingKey;
  Json root;

  // Taking the key empties it, so it can't leak into a later value; a key used twice in one object
  // replaces the earlier value.
  void Add(Json value) {
    if (open.empty()) {
      root = std::move(value);
      return;
    }
    Json& parent = open.back().value;
    if (parent.is_object())
      parent[std::exchange(pendingKey, {})] = std::move(value);
    else
      parent.push_back(std::move(value));
  }
  void Begin(Json empty) { open.push_back({std::move(empty), std::exchange(pendingKey, {})}); }
  void End() {
    assert(!open.empty() && "End without Begin");
    if (open.empty()) return;
    Open done = std::move(open.back());
    open.pop_back();
    // Brings back the key set before Begin, since the children have used the field meanwhile:
    // Key("a"), BeginArray, Value(1), EndArray puts [1] under "a".
    pendingKey = std::move(done.key);
    Add(std::move(done.value));
  }
};

JsonWriter::JsonWriter() : m_impl(std::make_unique<Impl>()) {}
JsonWriter::~JsonWriter() = default;

JsonWriter& JsonWriter::BeginObject() {
  m_impl->Begin(Impl::Json::object());
  return *this;
}
JsonWriter& JsonWriter::EndObject() {
  m_impl->End();
  return *this;
}
JsonWriter& JsonWriter::BeginArray() {
  m_impl->Begin(Impl::Json::array());
  return *this;
}
JsonWriter& JsonWriter::EndArray() {
  m_impl->End();
  return *this;
}
JsonWriter& JsonWriter::Key(std::string_view key) {
  m_impl->pendingKey = std::string(key);
  return *this;
}
JsonWriter& JsonWriter::Value(std::string_view text) {
  m_impl->Add(std::string(text));
  return *this;
}
JsonWriter& JsonWriter::Value(bool value) {
  m_impl->Add(value);
  return *this;
}
JsonWriter& JsonWriter::Value(std::int64_t value) {
  m_impl->Add(value);
  return *this;
}
JsonWriter& JsonWriter::Value(std::uint64_t value) {
  m_impl->Add(value);
  return *this;
}
JsonWriter& JsonWriter::Value(double value) {
  m_impl->Add(std::isfinite(value) ? Impl::Json(value) : Impl::Json(nullptr));
  return *this;
}

std::string JsonWriter::Text(int indent) const {
  // The false keeps non-ASCII characters as UTF-8 instead of escaping them.
  return m_impl->root.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
