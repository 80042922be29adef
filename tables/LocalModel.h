#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/assets/TextAsset.h"
#include "engine/log/Log.h"
#include "tables/BeanBuilder.h"
#include "tables/LocalBean.h"
#include "tables/RowIndex.h"

// A loaded table: its rows in file order and, by key, the last row with each key. Rows never
// change after loading. A model implementation binds the row class and key column and calls
// initialise() from its constructor (virtual calls reach it only from there on).
template <class T, class Key>
class LocalModel {
  static_assert(std::is_base_of_v<LocalBean, T>, "rows of a table are LocalBeans");

 public:
  // Most bytes a table file may hold: thousands of times the shipped tables, and far below what
  // a damaged or swapped file (a link to a huge file) could make the game allocate.
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

  virtual ~LocalModel() = default;
  // The index holds positions in beans.
  LocalModel(const LocalModel&) = delete;
  LocalModel& operator=(const LocalModel&) = delete;

  void initialise() {
    ReadFromFile();
    ArrangeElements();
  }

  const std::vector<T>& GetAllElement() const { return m_beans; }

  // The row stored under `key`, or nullptr with a warning naming the model and the key.
  const T* GetElementById(const Key& key) const {
    const std::uint32_t row = m_beansIndex.Find(key);
    if (row != RowIndex<Key>::kNone) return &m_beans[row];
    engine::Log::Warning(m_modelName + " find element Error key = " + KeyText(key));
    return nullptr;
  }

 protected:
  // `modelName` is the implementation's full name as the log shows it,
  // e.g. "LocalModels.ModelImpl.Names_tableModelImpl".
  explicit LocalModel(std::string modelName) : m_modelName(std::move(modelName)) {}

  virtual std::unique_ptr<BeanBuilder> GetBuilder() const = 0;
  virtual Key GetBeanKey(const T& bean) const = 0;

  virtual void ArrangeElements() {
    // Built once over the finished rows, in file order, so the later row of a key wins.
    m_beansIndex.Reset(m_beans.size());
    constexpr std::size_t kAhead = 16;
    for (std::size_t row = 0; row < m_beans.size(); ++row) {
      // A number key is cheap to get twice; a text key would be copied again.
      if constexpr (std::is_arithmetic_v<Key>)
        if (row + kAhead < m_beans.size()) m_beansIndex.Prefetch(GetBeanKey(m_beans[row + kAhead]));
      m_beansIndex.Insert(GetBeanKey(m_beans[row]), static_cast<std::uint32_t>(row));
    }
  }

  std::string GetDbFileName(std::string_view filename) const { return "LocalModel/" + std::string(filename); }

  // False when the file is missing or empty; a damaged file still counts as found.
  bool ReadFromFile() {
    const std::unique_ptr<BeanBuilder> builder = GetBuilder();
    const std::string path = GetDbFileName(builder->GetFilename());
    std::optional<LocalBean::Bytes> loaded = engine::TextAsset::LoadBytes(path, kMaxFileBytes);
    if (!loaded || loaded->empty()) {
      engine::Log::Error("Config file:" + path + " not Find");
      return false;
    }
    ReadRecords(std::make_shared<const LocalBean::Bytes>(std::move(*loaded)), path);
    return true;
  }

  // Appends the file's rows to beans. A damaged file keeps the rows read completely before the
  // first bad record and reads no further: past a bad record no position can be trusted.
  void ReadRecords(const std::shared_ptr<const LocalBean::Bytes>& raws, const std::string& path) {
    const std::string failed = "read resource file failed :: " + path;
    if (raws->size() < 4) {
      engine::Log::Error(failed + ": the record count runs past the end of the data (" +
                         std::to_string(raws->size()) + " bytes)");
      return;
    }
    const int count = GetElementCount(*raws);
    if (count < 0) {
      engine::Log::Error(failed + ": negative record count " + std::to_string(count));
      return;
    }
    // A record takes at least its 2-byte length field, so a damaged count cannot make this
    // reserve more than the data could hold.
    m_beans.reserve(m_beans.size() + std::min<std::size_t>(static_cast<std::size_t>(count), (raws->size() - 4) / 2));
    int pos = 4;
    for (int row = 0; row < count; ++row) {
      T& bean = m_beans.emplace_back();
      const int next = bean.readFromBytes(raws, pos);
      if (next < 0) {
        std::string where = ": row " + std::to_string(row + 1) + " of " + std::to_string(count);
        if (bean.RanPastEnd())
          where += " at byte " + std::to_string(pos) + " runs past the end of the data (" +
                   std::to_string(raws->size()) + " bytes)";
        else
          where += " at byte " + std::to_string(pos) + " was read as bad";
        engine::Log::Error(failed + where);
        m_beans.pop_back();
        m_beans.shrink_to_fit();
        return;
      }
      pos = next;
    }
  }

  // The record count: the first four bytes, signed big-endian.
  static int GetElementCount(const LocalBean::Bytes& raws) {
    if (raws.size() < 4) return 0;
    const std::uint32_t count = (std::uint32_t{raws[0]} << 24) | (std::uint32_t{raws[1]} << 16) |
                                (std::uint32_t{raws[2]} << 8) | std::uint32_t{raws[3]};
    return static_cast<std::int32_t>(count);
  }

  std::vector<T> m_beans;
  RowIndex<Key> m_beansIndex;

 private:
  static std::string KeyText(const Key& key) {
    if constexpr (std::is_arithmetic_v<Key>) return std::to_string(key);
    else return std::string(key);
  }

  std::string m_modelName;
};
