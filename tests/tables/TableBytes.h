/*
 * Gives table tests their raw material: bytes assembled by chained calls, a throwaway folder to
 * put them in, and a guard that points resource lookup at such a folder. The builder methods
 * append to one vector in call order, and the multi-byte numbers go through a single big-endian
 * writer. A test chains the fields, takes the bytes and hands them to the folder's writer under a
 * relative path.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ResourceRoots.h"

// Builds table files byte by byte, big-endian, for tests that need exact or damaged data.
class TableBytes {
 public:
  TableBytes& Raw(std::initializer_list<int> bytes) {
    for (int b : bytes) m_bytes.push_back(static_cast<std::uint8_t>(b));
    return *this;
  }
  TableBytes& Int(std::int32_t value) { return BigEndian(static_cast<std::uint32_t>(value), 4); }
  TableBytes& Short(std::int16_t value) { return BigEndian(static_cast<std::uint16_t>(value), 2); }
  TableBytes& Long(std::int64_t value) { return BigEndian(static_cast<std::uint64_t>(value), 8); }
  TableBytes& String(std::string_view text) {
    // The length counts its own two bytes: "Ann" is written as 0, 5, then the three letters. Text
    // of 32765 bytes gives 32767, the largest value the field holds.
    Short(static_cast<std::int16_t>(text.size() + 2));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
  }
  // A names row: record length field, id, name.
  TableBytes& NameRow(std::int32_t id, std::string_view name) {
    // Row length, id, string length and text, so "Ann" gives 2 + 4 + 2 + 3 = 11.
    Short(static_cast<std::int16_t>(2 + 4 + 2 + name.size()));
    Int(id);
    return String(name);
  }

  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  std::shared_ptr<const std::vector<std::uint8_t>> Shared() const {
    return std::make_shared<const std::vector<std::uint8_t>>(m_bytes);
  }

 private:
  TableBytes& BigEndian(std::uint64_t value, int width) {
    // Highest byte first: a width of 2 shifts by 8, then by 0, so 258 becomes 1, 2.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    return *this;
  }
  std::vector<std::uint8_t> m_bytes;
};

// A fresh folder, removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bikerace-tables-XXXXXX").string();
    // mkdtemp fills in the X's in place and returns null on failure, which leaves the path empty.
    m_path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

  void Write(const std::filesystem::path& relative, const void* data, std::size_t size) const {
    const auto file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  void Write(const std::filesystem::path& relative, std::string_view text) const {
    Write(relative, text.data(), text.size());
  }
  void Write(const std::filesystem::path& relative, const std::vector<std::uint8_t>& bytes) const {
    Write(relative, bytes.data(), bytes.size());
  }
  std::string Read(const std::filesystem::path& relative) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(m_path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path m_path;
};

// Makes a temp folder the only resource root for one test, so the build's tables stay out of it.
class ScopedResourceRoot {
 public:
  explicit ScopedResourceRoot(const std::filesystem::path& root) { engine::ResourceRoots::Set({root}); }
  ~ScopedResourceRoot() { engine::ResourceRoots::ResetToDefaults(); }
  ScopedResourceRoot(const ScopedResourceRoot&) = delete;
  ScopedResourceRoot& operator=(const ScopedResourceRoot&) = delete;
};
