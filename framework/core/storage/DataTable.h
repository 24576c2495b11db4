#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vesko {

// One column value of a result row: null, a 64-bit integer, a 64-bit float, a text or a byte array.
using DataValue = std::variant<std::monostate, int64_t, double, std::string, std::vector<uint8_t>>;

// The value as text: "" for null, integers in decimal, floats as general number text (at most 15
// significant digits), texts as they are, byte arrays as their bytes.
std::string DataValueText(const DataValue& a_value);
inline bool IsNull(const DataValue& a_value) { return std::holds_alternative<std::monostate>(a_value); }

// One result row: column name -> value. Reading a column the row lacks gives null.
class DataRow {
public:
    const DataValue& operator[](std::string_view a_strColumn) const;
    // Replaces the value of an existing column, else adds the column.
    DataValue& operator[](std::string_view a_strColumn);
    bool Contains(std::string_view a_strColumn) const { return Find(a_strColumn) != nullptr; }
    int Count() const { return static_cast<int>(m_values.size()); }

private:
    const DataValue* Find(std::string_view a_strColumn) const;

    std::vector<std::pair<std::string, DataValue>> m_values;  // rows are narrow: a list beats a map
};

// Result rows of one statement: the column names in result order and the rows in the order the library
// delivered them.
class DataTable {
public:
    std::vector<std::string> Columns;
    std::vector<DataRow> Rows;

    // Appends a row mapping Columns[i] to a_values[i]; a later column of the same name replaces an earlier
    // one. A value count that differs from the column count adds nothing, is logged and answers false.
    bool AddRow(std::vector<DataValue> a_values);
};

}  // namespace vesko
