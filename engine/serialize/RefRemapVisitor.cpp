#include "engine/serialize/RefRemapVisitor.h"

#include "engine/core/Ref.h"

namespace engine {

void RefRemapVisitor::Value(std::string_view, RefBase& field) {
  Object* target = field.GetObject();
  if (!target) return;
  auto found = m_map.find(target);
  if (found != m_map.end()) field.SetObject(found->second);
}

}  // namespace engine
