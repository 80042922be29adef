/*
 * Reads one record by walking the layout's columns in order and turning each value into CSV text.
 * The order matters because the binary values are told apart by the layout alone.
 */
#include "KindRow.h"

#include "ValueText.h"

bool KindRow::readImpl() {
  using Kind = TableLayout::Kind;
  // TableDumper reuses one row object, so the previous record's fields must go.
  fields.clear();
  for (const TableLayout::Column& column : m_layout->columns) {
    switch (column.kind) {
      case Kind::Short: fields.push_back(std::to_string(readShort())); break;
      case Kind::Bool: fields.push_back(ValueText::Format(readBool())); break;
      case Kind::Int: fields.push_back(std::to_string(readInt())); break;
      case Kind::Long: fields.push_back(std::to_string(readLong())); break;
      case Kind::Date: fields.push_back(ValueText::Format(readDate())); break;
      case Kind::Float: fields.push_back(ValueText::Format(readFloat())); break;
      case Kind::Double: fields.push_back(ValueText::Format(readDouble())); break;
      case Kind::String: fields.push_back(readLocalString()); break;
    }
  }
  return true;
}
