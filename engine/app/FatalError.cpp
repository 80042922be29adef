/*
 * Keeps one process-wide message in a function-local static; empty text means nothing was
 * reported, so reporting an empty string leaves the slot open.
 */
#include "engine/app/FatalError.h"

#include <utility>

namespace engine {
namespace {

std::string& Stored() {
  static std::string message;
  return message;
}

}  // namespace

void FatalError::Report(std::string message) {
  if (Stored().empty()) Stored() = std::move(message);
}

const std::string& FatalError::Message() { return Stored(); }

void FatalError::Clear() { Stored().clear(); }

}  // namespace engine
