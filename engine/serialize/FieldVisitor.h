#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Color.h"

namespace engine {

class RefBase;
class AssetRefBase;
class FieldVisitor;

// A type with designer fields describes them once: `void Describe(FieldVisitor& v) { v("m_speed", m_speed); }`.
// The same description loads them from JSON, copies them into clones (FieldCopier), remaps
// references in clones and prints them in reports.
template <class T>
concept Describable = requires(T& t, FieldVisitor& v) { t.Describe(v); };

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Value(std::string_view name, bool& field) = 0;
  virtual void Value(std::string_view name, std::int32_t& field) = 0;
  virtual void Value(std::string_view name, std::int64_t& field) = 0;
  virtual void Value(std::string_view name, float& field) = 0;
  virtual void Value(std::string_view name, double& field) = 0;
  virtual void Value(std::string_view name, std::string& field) = 0;
  virtual void Value(std::string_view name, glm::vec2& field) = 0;
  virtual void Value(std::string_view name, glm::vec3& field) = 0;
  virtual void Value(std::string_view name, glm::vec4& field) = 0;
  virtual void Value(std::string_view name, glm::quat& field) = 0;
  virtual void Value(std::string_view name, Color& field) = 0;
  virtual void Value(std::string_view name, RefBase& field) = 0;
  virtual void Value(std::string_view name, AssetRefBase& field) = 0;

  // A nested record; false means "skip it" (absent in the source).
  virtual bool BeginObject(std::string_view name) = 0;
  virtual void EndObject() = 0;
  // An array; a reader sets `size` to the element count, a writer reads it. Elements are visited
  // in order with empty names.
  virtual bool BeginArray(std::string_view name, std::size_t& size) = 0;
  virtual void EndArray() = 0;

  template <class T>
  void operator()(std::string_view name, T& field) {
    if constexpr (std::is_enum_v<T>) {
      auto raw = static_cast<std::int32_t>(field);
      Value(name, raw);
      field = static_cast<T>(raw);
    } else if constexpr (std::is_base_of_v<RefBase, T> || std::is_base_of_v<AssetRefBase, T>) {
      Value(name, static_cast<std::conditional_t<std::is_base_of_v<RefBase, T>, RefBase&, AssetRefBase&>>(field));
    } else if constexpr (Describable<T>) {
      if (BeginObject(name)) {
        field.Describe(*this);
        EndObject();
      }
    } else {
      Value(name, field);
    }
  }

  template <class T>
  void operator()(std::string_view name, std::vector<T>& field) {
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no element references; use int");
    std::size_t size = field.size();
    if (!BeginArray(name, size)) return;
    field.resize(size);
    for (auto& element : field) (*this)(std::string_view{}, element);
    EndArray();
  }
};

}  // namespace engine
