/*
 * Loads one shared library with dlopen, reads the class names it exports and looks up their
 * methods by symbol name. Open builds the type list once; each PluginType in it points back to its
 * library, and FindMethod refuses a type that belongs to another one. The handle stays open until
 * the destructor.
 */
#include "engine/plugins/PluginLibrary.h"

#include <dlfcn.h>

#include "engine/plugins/PluginAbi.h"

namespace engine {
namespace {

constexpr std::size_t kMaxTypes = 4096;  // a damaged list without its null end stops here

// "bikerace_" + full name with "." as "__" + "__" + method.
std::string SymbolOf(const PluginType& type, std::string_view method) {
  std::string symbol = "bikerace_";
  if (!type.nameSpace.empty()) {
    for (char c : type.nameSpace) {
      if (c == '.') symbol += "__";
      else symbol += c;
    }
    symbol += "__";
  }
  symbol += type.name;
  symbol += "__";
  symbol += method;
  return symbol;
}

}  // namespace

PluginLibrary::PluginLibrary(std::filesystem::path file, void* handle) : m_file(std::move(file)), m_handle(handle) {}

PluginLibrary::~PluginLibrary() {
  // Function addresses handed out by FindMethod may be unmapped here, so a PluginMethod must not
  // be invoked after its library is gone.
  if (m_handle) dlclose(m_handle);
}

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::filesystem::path& file, std::string& error) {
  // A path with a slash is opened as it stands: dlopen searches no folder for it.
  const std::filesystem::path absolute = std::filesystem::absolute(file);
  // RTLD_NOW makes unresolved functions fail here instead of during a later call; RTLD_LOCAL keeps
  // these exports out of the symbol lookup of libraries loaded afterwards.
  void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = why ? why : "cannot be opened";
    return nullptr;
  }
  std::unique_ptr<PluginLibrary> library(new PluginLibrary(absolute, handle));
  auto types = reinterpret_cast<BikeracePluginTypes>(dlsym(handle, "bikerace_plugin_types"));
  if (!types) {
    error = "exports no bikerace_plugin_types";
    return nullptr;
  }
  const char* const* names = types();
  for (std::size_t i = 0; names && names[i] && i < kMaxTypes; ++i) {
    std::string_view fullName = names[i];
    PluginType type;
    type.library = library.get();
    // Splits at the last dot: "A.B.C" gives namespace "A.B" and name "C".
    if (std::size_t dot = fullName.rfind('.'); dot != std::string_view::npos) {
      type.nameSpace = fullName.substr(0, dot);
      type.name = fullName.substr(dot + 1);
    } else {
      type.name = fullName;
    }
    if (!type.name.empty()) library->m_types.push_back(std::move(type));
  }
  return library;
}

PluginMethod PluginLibrary::FindMethod(const PluginType& type, std::string_view method) const {
  if (type.library != this) return {};
  const std::string symbol = SymbolOf(type, method);
  void* function = dlsym(m_handle, symbol.c_str());
  // The export is a pointer variable and dlsym gives its address, so the letters are one
  // dereference further.
  auto* kinds = static_cast<const char* const*>(dlsym(m_handle, (symbol + "__params").c_str()));
  if (!function || !kinds || !*kinds) return {};
  return PluginMethod(function, *kinds);
}

}  // namespace engine
