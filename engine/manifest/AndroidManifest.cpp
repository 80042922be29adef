/*
 * Loads an Android manifest into a tinyxml2 document, looks up and changes entries under its
 * application element, and writes the document back. Load finds that element once and keeps a
 * pointer to it, and every lookup goes through Find. Changes stay in memory until Save is called.
 */
#include "engine/manifest/AndroidManifest.h"

#include <tinyxml2.h>

namespace engine {

struct AndroidManifest::Impl {
  tinyxml2::XMLDocument document;
  // Points into document, which owns the element, so the two must be replaced together. Null until
  // a load succeeds, and then every lookup finds nothing.
  tinyxml2::XMLElement* application = nullptr;

  tinyxml2::XMLElement* Find(std::string_view name) const {
    if (!application) return nullptr;
    // Looks at direct children only and does not check their tag. The attribute name is compared
    // as written, prefix included, so a file using another prefix for the namespace would not
    // match.
    for (auto* child = application->FirstChildElement(); child; child = child->NextSiblingElement()) {
      const char* entryName = child->Attribute("android:name");
      if (entryName && name == entryName) return child;
    }
    return nullptr;
  }
};

AndroidManifest::AndroidManifest() : m_impl(std::make_unique<Impl>()) {}
AndroidManifest::~AndroidManifest() = default;
// Moving passes on the Impl pointer, so application stays valid. The moved-from object holds no
// Impl and must be loaded or assigned again before other use.
AndroidManifest::AndroidManifest(AndroidManifest&&) noexcept = default;
AndroidManifest& AndroidManifest::operator=(AndroidManifest&&) noexcept = default;

bool AndroidManifest::Load(const std::filesystem::path& file, std::string& error) {
  // Starts from an empty document, so a failed load does not leave the previous manifest in place.
  m_impl = std::make_unique<Impl>();
  std::error_code why;
  if (!std::filesystem::is_regular_file(file, why)) {
    error = file.string() + ": no such manifest file";
    return false;
  }
  if (m_impl->document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS) {
    // The error text belongs to the document, so it is copied into error before the Impl is
    // replaced below.
    const char* text = m_impl->document.ErrorStr();
    error = file.string() + ": " + (text ? text : "not a well-formed XML document");
    m_impl = std::make_unique<Impl>();
    return false;
  }
  tinyxml2::XMLElement* manifest = m_impl->document.FirstChildElement("manifest");
  m_impl->application = manifest ? manifest->FirstChildElement("application") : nullptr;
  if (!m_impl->application) {
    error = file.string() + ": no manifest/application element";
    m_impl = std::make_unique<Impl>();
    return false;
  }
  return true;
}

bool AndroidManifest::Save(const std::filesystem::path& file, std::string& error) const {
  if (m_impl->document.SaveFile(file.c_str()) != tinyxml2::XML_SUCCESS) {
    error = file.string() + ": cannot be written";
    return false;
  }
  return true;
}

std::optional<std::string> AndroidManifest::GetMetaData(std::string_view name) const {
  const tinyxml2::XMLElement* entry = m_impl->Find(name);
  const char* value = entry ? entry->Attribute("android:value") : nullptr;
  // An entry without a value gives nothing here although ContainsMetaData is true for it.
  if (!value) return std::nullopt;
  return std::string(value);
}

bool AndroidManifest::ContainsMetaData(std::string_view name) const { return m_impl->Find(name) != nullptr; }

bool AndroidManifest::SetMetaData(std::string_view name, std::string_view value) {
  tinyxml2::XMLElement* entry = m_impl->Find(name);
  if (!entry) return false;
  // The std::string copy supplies the terminating null that a string_view may lack. The attribute
  // is added if the entry had none.
  entry->SetAttribute("android:value", std::string(value).c_str());
  return true;
}

}  // namespace engine
