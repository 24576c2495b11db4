/*
 * Turns dates into the diary's stored text form, builds range conditions from them and reads
 * selected columns or a count through the diary database. StoredDate escapes a time exactly once
 * for a condition, and Columns reverses that escaping for the values it hands out. A failed read
 * and a read that finds nothing give the caller the same answer.
 */
#include "app/core/diary/DiagnosisQuery.h"

#include <optional>

#include "framework/core/data/HString.h"
#include "framework/core/storage/DataTable.h"
#include "framework/core/storage/UriEscape.h"

namespace vesko {

std::string DiagnosisQuery::StoredDate(const DateTime& a_dtTime) {
    return UriEscape::Escape(HString::ToDateTimeToA(a_dtTime));
}

std::string DiagnosisQuery::Between(const DateTime& a_dtFrom, const DateTime& a_dtTo) {
    // Both bounds are included. Text order matches time order here because the stored form runs
    // from year down to second in fixed widths.
    return "date>='" + StoredDate(a_dtFrom) + "' and date<='" + StoredDate(a_dtTo) + "'";
}

const std::string& DiagnosisQuery::Member(const HKeyValueDataNode& a_row, const char* a_szKey) {
    static const std::string empty;
    const HKeyValueDataNode* member = a_row.FindChild(a_szKey);
    // The reference points into the row or at the static empty string, so a found value must not
    // outlive its row.
    return member ? member->Value() : empty;
}

DiagnosisQuery::Rows DiagnosisQuery::Columns(DBFever& a_diary, std::initializer_list<const char*> a_columns,
                                             int32_t a_nType, int64_t a_nBabyID,
                                             const DBFever::Where& a_where, const std::string& a_strOrder) {
    std::string list;
    for (const char* column : a_columns) list += (list.empty() ? "" : ", ") + std::string(column);
    const std::optional<DataTable> table =
        a_diary.GetMDDataColumns(list, a_nType, a_nBabyID, a_where, a_strOrder);
    Rows rows;
    if (!table) return rows;
    rows.reserve(table->Rows.size());
    for (const DataRow& row : table->Rows) {
        std::vector<std::string>& values = rows.emplace_back();
        values.reserve(a_columns.size());
        // Looking values up by name keeps the order of a_columns, whatever order the table has.
        for (const char* column : a_columns)
            values.push_back(UriEscape::Unescape(DataValueText(row[column])));
    }
    return rows;
}

int DiagnosisQuery::Count(DBFever& a_diary, int32_t a_nType, int64_t a_nBabyID,
                          const DBFever::Where& a_where) {
    const std::optional<DataTable> table = a_diary.GetMDDataColumns("count(*)", a_nType, a_nBabyID, a_where);
    if (!table || table->Rows.empty() || table->Columns.empty()) return 0;
    return HString::ToAtoi(DataValueText(table->Rows[0][table->Columns[0]]), 0);
}

}  // namespace vesko
