#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// Untyped part of a reference, so loaders and the clone remapper can handle every Ref<T> alike.
class RefBase {
 public:
  Object* GetObject() const { return m_token.expired() ? nullptr : m_object; }
  void SetObject(Object* object) {
    m_object = object;
    m_token = object ? object->LifeToken() : std::weak_ptr<const void>{};
  }
  // Whether `object` can be held by this reference (the right class).
  virtual bool Accepts(const Object* object) const = 0;
  // For references to components: the component of the right class on `owner`, if any.
  virtual bool WantsComponent() const = 0;
  virtual ~RefBase() = default;

 protected:
  RefBase() = default;
  RefBase(const RefBase&) = default;
  RefBase& operator=(const RefBase&) = default;

 private:
  Object* m_object = nullptr;
  std::weak_ptr<const void> m_token;
};

class GameObject;

// A reference to a scene object or component that notices its destruction: once the target is
// freed it compares equal to null and Get() returns nullptr, so nothing reaches freed memory.
template <class T>
class Ref final : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { SetObject(ToObject(target)); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    SetObject(ToObject(static_cast<T*>(other.Get())));
  }

  T* Get() const { return static_cast<T*>(FromObject(GetObject())); }
  T* operator->() const {
    T* target = Get();
    assert(target && "dereferencing a null or destroyed reference");
    return target;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }

  bool Accepts(const Object* object) const override { return object == nullptr || dynamic_cast<const T*>(object); }
  bool WantsComponent() const override { return !std::is_same_v<std::remove_cv_t<T>, GameObject>; }

 private:
  static Object* ToObject(T* target) {
    if constexpr (std::is_base_of_v<Object, T>) return const_cast<std::remove_cv_t<T>*>(target);
    else return dynamic_cast<Object*>(const_cast<std::remove_cv_t<T>*>(target));
  }
  static T* FromObject(Object* object) {
    if constexpr (std::is_base_of_v<Object, T>) return static_cast<T*>(object);  // checked by Accepts when set
    else return dynamic_cast<T*>(object);
  }
};

}  // namespace engine
