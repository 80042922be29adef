#pragma once

#include <utility>
#include <vector>

#include "engine/serialize/FieldVisitor.h"

namespace engine {

class Object;

// Points every reference field that targets an object of the original tree at its copy.
class RefRemapVisitor final : public FieldVisitor {
 public:
  // Original and copy, sorted by the original's address (a flat table: a clone makes one
  // allocation for it instead of one per object).
  using Map = std::vector<std::pair<const Object*, Object*>>;
  explicit RefRemapVisitor(const Map& map) : m_map(map) {}

  void Value(std::string_view, bool&) override {}
  void Value(std::string_view, std::int32_t&) override {}
  void Value(std::string_view, std::int64_t&) override {}
  void Value(std::string_view, float&) override {}
  void Value(std::string_view, double&) override {}
  void Value(std::string_view, std::string&) override {}
  void Value(std::string_view, glm::vec2&) override {}
  void Value(std::string_view, glm::vec3&) override {}
  void Value(std::string_view, glm::vec4&) override {}
  void Value(std::string_view, glm::quat&) override {}
  void Value(std::string_view, Color&) override {}
  void Value(std::string_view, RefBase& field) override;
  void Value(std::string_view, AssetRefBase&) override {}
  bool BeginObject(std::string_view) override { return true; }
  void EndObject() override {}
  bool BeginArray(std::string_view, std::size_t&) override { return true; }
  void EndArray() override {}

 private:
  const Map& m_map;
};

}  // namespace engine
