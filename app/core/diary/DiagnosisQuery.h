#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"

namespace vesko {

// The pieces of the assessment request's diary conditions and row reads.
class DiagnosisQuery {
public:
    // "date>='from' and date<='to'" with both bounds in their stored (percent-encoded) form, which holds only
    // letters, digits, "%", "-", ".", "_" and "~", so it cannot leave the quotes.
    static std::string Between(const DateTime& a_dtFrom, const DateTime& a_dtTo);
    // The stored form of a local time "yyyy-MM-dd HH:mm:ss".
    static std::string StoredDate(const DateTime& a_dtTime);
    // The text of a row's member; "" when the row has none (read without creating it).
    static const std::string& Member(const HKeyValueDataNode& a_row, const char* a_szKey);

    // Chosen columns of one child's live records of one type (GetMDDataItems' rows), for a reader that needs
    // a few values of many records: a tree of every column per record costs far more than the statement.
    // Each row holds the values in the order of a_columns, as a whole-row read gives them (unescaped, "" for
    // null); the rows come in result order. Empty when the read fails, as GetMDDataItems answers then.
    using Rows = std::vector<std::vector<std::string>>;
    static Rows Columns(DBFever& a_diary, std::initializer_list<const char*> a_columns, int32_t a_nType,
                        int64_t a_nBabyID, const DBFever::Where& a_where, const std::string& a_strOrder = "");
    // The number of those records; 0 when the read fails.
    static int Count(DBFever& a_diary, int32_t a_nType, int64_t a_nBabyID, const DBFever::Where& a_where);
};

}  // namespace vesko
