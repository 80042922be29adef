/*
 * Maps a value's active variant alternative to its interface letter through a table indexed by
 * position.
 */
#include "engine/plugins/PluginValue.h"

#include "engine/plugins/PluginAbi.h"

namespace engine {

char PluginKindOf(const PluginValue& value) {
  // Must follow the order of PluginValue's alternatives; the assertion below compares only the
  // count.
  static constexpr char kKinds[] = {BIKERACE_PLUGIN_STRING, BIKERACE_PLUGIN_INT,    BIKERACE_PLUGIN_DOUBLE,
                                    BIKERACE_PLUGIN_BOOL,   BIKERACE_PLUGIN_OBJECT, BIKERACE_PLUGIN_STRING_MAP};
  static_assert(std::variant_size_v<PluginValue> == sizeof(kKinds));
  return kKinds[value.index()];
}

}  // namespace engine
