#pragma once

#include <string>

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
};

}  // namespace vesko
