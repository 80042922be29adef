// Feeds arbitrary bytes to the table reader as every table of the game, and as a row of every
// column kind. Besides the sanitizers it checks what the reader promises of damaged data: it
// stops at the end of the data, decodes strings to valid UTF-8, keeps dates in the calendar and
// finds every row it kept by key.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "tables/LocalModel.h"
#include "engine/core/Utf8.h"
#include "tables/bean/Language_languagetable.h"
#include "tables/bean/Levels_table.h"
#include "tables/bean/LocalString_LocalString.h"
#include "tables/bean/Names_table.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

class AllKinds_table : public LocalBean {
 public:
  std::int32_t id = 0;
  std::int16_t small = 0;
  bool flag = false;
  std::int64_t big = 0;
  DateTime date;
  float single = 0;
  double dbl = 0;
  std::string local, common;
  std::uint8_t raw[5] = {};

  std::string GetFilename() const override { return "AllKinds_table"; }
  std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<AllKinds_table>(); }

 protected:
  bool readImpl() override {
    small = readShort();
    local = readLocalString();
    flag = readBool();
    id = readInt();
    date = readDate();
    common = readCommonString();
    single = readFloat();
    big = readLong();
    readBytes(raw, sizeof raw);
    dbl = readDouble();
    return true;
  }
};

// A model over bytes in memory instead of a resource.
template <class T, class Key>
class BytesModel : public LocalModel<T, Key> {
 public:
  explicit BytesModel(const std::shared_ptr<const LocalBean::Bytes>& raws) : LocalModel<T, Key>("BytesModel") {
    this->ReadRecords(raws, "LocalModel/fuzz");
    this->ArrangeElements();
  }

 protected:
  std::unique_ptr<BeanBuilder> GetBuilder() const override { return std::make_unique<T>(); }
  Key GetBeanKey(const T& bean) const override { return bean.id; }
};

template <class T, class Key, class Check>
void Load(const std::shared_ptr<const LocalBean::Bytes>& raws, std::size_t minRecordBytes, Check check) {
  BytesModel<T, Key> model(raws);
  const auto& rows = model.GetAllElement();
  Require(raws->size() < 4 || rows.size() <= (raws->size() - 4) / minRecordBytes);
  for (const T& row : rows) {
    check(row);
    const T* found = model.GetElementById(row.id);
    Require(found != nullptr && found->id == row.id);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Damaged data logs a line per bad row; the lines are not what is tested here.
  engine::Log::SetLevel(engine::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly as long as the input, so that any read past the end shows.
  const auto raws = std::make_shared<const LocalBean::Bytes>(data, data + size);
  auto valid = [](const std::string& text) { Require(engine::Utf8::IsValid(text)); };

  Load<Names_table, int>(raws, 2 + 4 + 2, [&](const Names_table& row) { valid(row.name); });
  Load<Levels_table, int>(raws, 2 + 4 + 2 + 2 + 4 + 4, [&](const Levels_table& row) {
    valid(row.notes);
    valid(row.levelName);
  });
  Load<LocalString_LocalString, std::string>(raws, 2 + 2 + 2, [&](const LocalString_LocalString& row) {
    valid(row.id);
    valid(row.keys);
  });
  Load<Language_languagetable, int>(raws, 2 + 4 + 13 * 2, [&](const Language_languagetable& row) {
    for (const std::string* text : {&row.notes, &row.english, &row.spanish, &row.chinesesimplified,
                                    &row.chinesetraditional, &row.japanese, &row.french, &row.german, &row.italian,
                                    &row.dutch, &row.russian, &row.arabic, &row.korean})
      valid(*text);
  });
  Load<AllKinds_table, int>(raws, 2 + 2 + 2 + 2 + 4 + 8 + 2 + 4 + 8 + 5 + 8, [&](const AllKinds_table& row) {
    valid(row.local);
    valid(row.common);
    const auto ms = row.date.time_since_epoch().count();
    Require(ms >= LocalBean::kMinDateMs && ms <= LocalBean::kMaxDateMs);
  });
  return 0;
}
