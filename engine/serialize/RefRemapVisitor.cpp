/*
 * Swaps a reference's target for its copy by binary search; null references and targets outside
 * the map stay as they are.
 */
#include "engine/serialize/RefRemapVisitor.h"

#include <algorithm>
#include <functional>

#include "engine/core/Ref.h"

namespace engine {

void RefRemapVisitor::Value(std::string_view, RefBase& field) {
  Object* target = field.GetObject();
  if (!target) return;
  // std::less orders unrelated pointers, which plain < does not guarantee.
  auto found = std::lower_bound(m_map.begin(), m_map.end(), target,
                               [](const auto& entry, const Object* key) { return std::less<const Object*>()(entry.first, key); });
  if (found != m_map.end() && found->first == target) field.SetObject(found->second);
}

}  // namespace engine
