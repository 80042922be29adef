#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/serialize/FieldVisitor.h"

namespace engine {

class Asset;
class Object;

// Copies the fields that Describe visits from one object to another of the same class, so a class
// lists its designer fields once and clones take exactly those: a first pass over the source
// records every value in visiting order (arrays by their sizes), a second pass over the target
// hands them back as a reader would. What Describe leaves out (runtime state) keeps the target's
// own value. References are copied as they are; the cloner remaps those inside the cloned tree.
//
// The source's Describe runs on it as a writer's would: it must change nothing when handed its
// own values back (as a computed field that is written only when it differs).
class FieldCopier final : public FieldVisitor {
 public:
  template <class T>
  static void Copy(const T& from, T& to) {
    CopyWith(const_cast<T*>(&from), &to, [](void* object, FieldVisitor& v) { static_cast<T*>(object)->Describe(v); });
  }

  void Value(std::string_view, bool& field) override { Pass(field); }
  void Value(std::string_view, std::int32_t& field) override { Pass(field); }
  void Value(std::string_view, std::int64_t& field) override { Pass(field); }
  void Value(std::string_view, float& field) override { Pass(field); }
  void Value(std::string_view, double& field) override { Pass(field); }
  void Value(std::string_view, std::string& field) override;
  void Value(std::string_view, glm::vec2& field) override { Pass(field); }
  void Value(std::string_view, glm::vec3& field) override { Pass(field); }
  void Value(std::string_view, glm::vec4& field) override { Pass(field); }
  void Value(std::string_view, glm::quat& field) override { Pass(field); }
  void Value(std::string_view, Color& field) override { Pass(field); }
  void Value(std::string_view, RefBase& field) override;
  void Value(std::string_view, AssetRefBase& field) override;
  bool BeginObject(std::string_view) override;
  void EndObject() override {}
  bool BeginArray(std::string_view, std::size_t& size) override;
  void EndArray() override {}

 private:
  // Stand-ins on the tape for what is not stored by value: strings and assets live in side
  // lists (reused from copy to copy, so a warm copier allocates nothing of its own).
  struct StringAt { std::size_t index; };
  struct AssetAt { std::size_t index; };
  struct RefTo { Object* target; };
  struct RecordMark {};
  struct ArraySize { std::size_t size; };
  using Entry = std::variant<bool, std::int32_t, std::int64_t, float, double, glm::vec2, glm::vec3, glm::vec4,
                             glm::quat, Color, StringAt, AssetAt, RefTo, RecordMark, ArraySize>;

  static void CopyWith(void* from, void* to, void (*describe)(void*, FieldVisitor&));
  void Run(void* from, void* to, void (*describe)(void*, FieldVisitor&));

  template <class V>
  void Pass(V& field) {
    if (m_recording) m_entries.emplace_back(std::in_place_type<V>, field);
    else if (const V* value = Next<V>()) field = *value;
  }
  // The next recorded entry, or nullptr when the target's visit strays from the source's.
  template <class V>
  const V* Next() {
    const V* value = m_strayed || m_next >= m_entries.size() ? nullptr : std::get_if<V>(&m_entries[m_next]);
    if (value) ++m_next;
    else m_strayed = true;
    return value;
  }
  std::string& NextString();

  bool m_recording = true;
  bool m_strayed = false;
  bool m_heldAssets = false;
  std::size_t m_next = 0;
  std::vector<Entry> m_entries;
  std::vector<std::string> m_strings;
  std::size_t m_stringCount = 0;
  std::vector<std::shared_ptr<Asset>> m_assets;
};

}  // namespace engine
