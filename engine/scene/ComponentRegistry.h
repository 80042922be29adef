#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

// Component classes by the type name that JSON documents use ("type": "Rigidbody").
class ComponentRegistry {
 public:
  template <class T>
  static void Register(std::string name) {
    static_assert(std::is_default_constructible_v<T>, "documents make components by their default constructor");
    ComponentType& type = ComponentTypeOf<T>();
    type.name = std::move(name);
    Add(type);
  }
  static const ComponentType* Find(std::string_view name);
  static std::vector<std::string> Names();

 private:
  static void Add(ComponentType& type);
};

}  // namespace engine
