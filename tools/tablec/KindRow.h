#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TableLayout.h"
#include "tables/LocalBean.h"

// A row of any layout, read with the game's own row reader and kept as CSV text.
class KindRow : public LocalBean {
 public:
  explicit KindRow(const TableLayout* layout = nullptr) : m_layout(layout) {}

  std::vector<std::string> fields;

  std::string GetFilename() const override { return {}; }
  std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<KindRow>(m_layout); }

 protected:
  bool readImpl() override;

 private:
  const TableLayout* m_layout;
};
