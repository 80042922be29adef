#pragma once

// Internal to the engine's loaders: the parser behind JsonDocument.
#include <nlohmann/json.hpp>

#include "engine/serialize/JsonDocument.h"

namespace engine {

struct JsonDocument::Impl {
  nlohmann::json json;
};

}  // namespace engine
