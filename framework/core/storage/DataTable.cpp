/*
 * Holds the row access of query results and the conversion of values to text. Columns are found by
 * a linear, case-sensitive search; reading and writing differ only in what a missing name does.
 */
#include "framework/core/storage/DataTable.h"

#include "framework/core/data/HString.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

const DataValue& NullValue() {
    // One shared constant, so that reading a missing column can return a reference that stays
    // valid.
    static const DataValue null;
    return null;
}

}  // namespace

std::string DataValueText(const DataValue& a_value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(int64_t a_n) const { return std::to_string(a_n); }
        std::string operator()(double a_d) const { return HString::ToDtoa(a_d); }
        std::string operator()(const std::string& a_s) const { return a_s; }
        std::string operator()(const std::vector<uint8_t>& a_b) const {
            return std::string(a_b.begin(), a_b.end());
        }
    };
    return std::visit(Visitor{}, a_value);
}

const DataValue* DataRow::Find(std::string_view a_strColumn) const {
    for (const auto& [name, value] : m_values) {
        if (name == a_strColumn) return &value;
    }
    return nullptr;
}

const DataValue& DataRow::operator[](std::string_view a_strColumn) const {
    const DataValue* value = Find(a_strColumn);
    return value ? *value : NullValue();
}

DataValue& DataRow::operator[](std::string_view a_strColumn) {
    // The cast is sound because this overload runs only on a row that is not const.
    if (const DataValue* value = Find(a_strColumn)) return const_cast<DataValue&>(*value);
    // Adding a column may move the others, so references taken earlier from this row must not be
    // used afterwards.
    return m_values.emplace_back(std::string(a_strColumn), DataValue{}).second;
}

bool DataTable::AddRow(std::vector<DataValue> a_values) {
    if (a_values.size() != Columns.size()) {
        engine::Log::Error(
            "DataTable.AddRow: The number of values in the row must match the number of column");
        return false;
    }
    DataRow row;
    // Columns id, name, id with 1, "a", 2 give a row of two entries: id 2 and name "a".
    for (size_t i = 0; i < a_values.size(); ++i) row[Columns[i]] = std::move(a_values[i]);
    Rows.push_back(std::move(row));
    return true;
}

}  // namespace vesko
