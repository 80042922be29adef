#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Component;

// What the engine knows of a component class: its name in JSON documents, the per-frame hooks and
// the physics reports it overrides, and how to make one. A clone is made by `create` and then
// takes its original's designer state (CopyDesignerState), so a class lists its designer fields
// once, in Describe, and needs no copy constructor; `copy` serves only classes without a default
// constructor.
struct ComponentType {
  std::string name;
  std::uint8_t phases = 0;
  std::uint8_t reports = 0;
  std::unique_ptr<Component> (*create)() = nullptr;
  std::unique_ptr<Component> (*copy)(const Component&) = nullptr;
};

// What a clone takes from its original: the name, the enabled flag and the fields Describe visits
// (FieldCopier); everything else keeps the fresh state of a default-constructed component. The
// copy is on its object already (a Describe may read the object, as a widget's its Transform).
void CopyDesignerState(const Component& original, Component& copy);

template <class T>
ComponentType& ComponentTypeOf() {
  static ComponentType type = [] {
    ComponentType made;
    made.name = typeid(T).name();
    // Through T: Component may still be incomplete here, being defined by the header that includes this one.
    made.phases = T::template PhasesOf<T>();
    made.reports = T::template ReportsOf<T>();
    if constexpr (std::is_default_constructible_v<T>) {
      made.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    } else if constexpr (std::is_copy_constructible_v<T>) {
      // Made only in code, with constructor arguments (never from a document): its copy
      // constructor is the only way to clone it.
      made.copy = [](const Component& original) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(original));
      };
    }
    return made;
  }();
  return type;
}

}  // namespace engine
