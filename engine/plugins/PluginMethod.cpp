/*
 * Checks a call's values against the method's parameter letters, lays them out as the C structs of
 * the plugin interface and calls the function. Text is not copied: the structs point into the
 * caller's values, and the pair arrays are local, so the pointers hold only for the duration of
 * the call.
 */
#include "engine/plugins/PluginMethod.h"

#include <vector>

#include "engine/plugins/PluginAbi.h"

namespace engine {

PluginMethod::PluginMethod(void* function, std::string parameterKinds)
    : m_function(function), m_parameterKinds(std::move(parameterKinds)) {}

bool PluginMethod::Invoke(std::span<const PluginValue> arguments) const {
  if (!m_function || arguments.size() != m_parameterKinds.size()) return false;
  // Value-initialised, so fields that a kind does not use stay zero or null; a null object sets
  // nothing but its kind.
  std::vector<BikeracePluginArg> args(arguments.size());
  // Pair arrays must outlive the call; reserved up front so that their addresses stay put.
  std::vector<std::vector<BikeracePluginPair>> pairLists;
  pairLists.reserve(arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const PluginValue& value = arguments[i];
    BikeracePluginArg& arg = args[i];
    arg.kind = PluginKindOf(value);
    // Kinds must match exactly: an integer given for a 'd' parameter is refused, not converted,
    // and the function is never reached.
    if (arg.kind != m_parameterKinds[i]) return false;
    if (const auto* text = std::get_if<std::string>(&value)) {
      arg.text = text->c_str();
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      arg.integer = *integer;
    } else if (const auto* number = std::get_if<double>(&value)) {
      arg.number = *number;
    } else if (const auto* truth = std::get_if<bool>(&value)) {
      arg.truth = *truth ? 1 : 0;
    } else if (const auto* map = std::get_if<PluginStringMap>(&value)) {
      auto& pairs = pairLists.emplace_back();
      pairs.reserve(map->size());
      for (const auto& [key, text] : *map) pairs.push_back({key.c_str(), text.c_str()});
      arg.pairs = pairs.data();
      arg.pairCount = pairs.size();
    }
  }
  auto function = reinterpret_cast<BikeracePluginMethod>(m_function);
  return function(args.data(), args.size()) == 0;
}

}  // namespace engine
