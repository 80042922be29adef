#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Component;

// What the engine knows of a component class: its name in JSON documents, the per-frame hooks it
// overrides, and how to make and copy one.
struct ComponentType {
  std::string name;
  std::uint8_t phases = 0;
  std::unique_ptr<Component> (*create)() = nullptr;
  std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
};

template <class T>
ComponentType& ComponentTypeOf() {
  static ComponentType type = [] {
    static_assert(std::is_copy_constructible_v<T>, "components are cloned by copy: give it a copy constructor");
    ComponentType made;
    made.name = typeid(T).name();
    // Through T: Component may still be incomplete here, being defined by the header that includes this one.
    made.phases = T::template PhasesOf<T>();
    if constexpr (std::is_default_constructible_v<T>)
      made.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    made.clone = [](const Component& original) -> std::unique_ptr<Component> {
      return std::make_unique<T>(static_cast<const T&>(original));
    };
    return made;
  }();
  return type;
}

}  // namespace engine
