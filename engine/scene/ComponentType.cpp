#include "engine/scene/ComponentType.h"

#include "engine/scene/Component.h"
#include "engine/serialize/FieldCopier.h"

namespace engine {

void CopyDesignerState(const Component& original, Component& copy) {
  static_cast<Object&>(copy) = original;  // the name; the copy keeps its own id
  copy.SetEnabled(original.IsEnabled());  // the copy's object is not live: only the flag
  FieldCopier::Copy(original, copy);
}

}  // namespace engine
