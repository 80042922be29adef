#pragma once

#include <span>
#include <string>

#include "engine/plugins/PluginValue.h"

namespace engine {

// A static method exported by a plugin library; invalid when the lookup found nothing.
class PluginMethod {
 public:
  PluginMethod() = default;
  PluginMethod(void* function, std::string parameterKinds);

  bool IsValid() const { return m_function != nullptr; }
  // One letter per parameter (see PluginAbi.h), e.g. "sm".
  const std::string& ParameterKinds() const { return m_parameterKinds; }
  // Calls the method; false when the arguments do not match its parameters or the method reports
  // failure. Nothing is called on an invalid method.
  bool Invoke(std::span<const PluginValue> arguments) const;

 private:
  void* m_function = nullptr;
  std::string m_parameterKinds;
};

}  // namespace engine
