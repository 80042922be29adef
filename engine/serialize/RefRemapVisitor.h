#pragma once

#include <unordered_map>

#include "engine/serialize/FieldVisitor.h"

namespace engine {

class Object;

// Points every reference field that targets an object of the original tree at its copy.
class RefRemapVisitor final : public FieldVisitor {
 public:
  explicit RefRemapVisitor(const std::unordered_map<const Object*, Object*>& map) : m_map(map) {}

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
  const std::unordered_map<const Object*, Object*>& m_map;
};

}  // namespace engine
