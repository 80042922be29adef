#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

// One argument of a plugin call; std::monostate is a null object reference.
using PluginStringMap = std::map<std::string, std::string>;
using PluginValue = std::variant<std::string, std::int64_t, double, bool, std::monostate, PluginStringMap>;

// The parameter letter of the plugin interface that a value travels as.
char PluginKindOf(const PluginValue& value);

}  // namespace engine
