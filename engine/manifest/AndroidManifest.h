#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// An Android application manifest: the meta-data entries under "manifest/application", read and
// changed by their "android:name" and "android:value" attributes.
class AndroidManifest {
 public:
  AndroidManifest();
  ~AndroidManifest();
  AndroidManifest(AndroidManifest&&) noexcept;
  AndroidManifest& operator=(AndroidManifest&&) noexcept;

  // Parses the file; false with `error` set (the file and what is wrong) when it is missing,
  // not well-formed XML or has no "manifest/application" element.
  bool Load(const std::filesystem::path& file, std::string& error);
  // Writes the document back; false with `error` set when the file cannot be written.
  bool Save(const std::filesystem::path& file, std::string& error) const;

  // The "android:value" of the first child of "manifest/application" whose "android:name" is
  // `name`; nothing when there is no such entry or it has no value.
  std::optional<std::string> GetMetaData(std::string_view name) const;
  bool ContainsMetaData(std::string_view name) const;
  // Sets the value of that entry; false when the manifest has no such entry.
  bool SetMetaData(std::string_view name, std::string_view value);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
