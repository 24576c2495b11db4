#include "app/core/diary/DiagnosisQuery.h"

#include "framework/core/data/HString.h"
#include "framework/core/storage/UriEscape.h"

namespace vesko {

std::string DiagnosisQuery::StoredDate(const DateTime& a_dtTime) {
    return UriEscape::Escape(HString::ToDateTimeToA(a_dtTime));
}

std::string DiagnosisQuery::Between(const DateTime& a_dtFrom, const DateTime& a_dtTo) {
    return "date>='" + StoredDate(a_dtFrom) + "' and date<='" + StoredDate(a_dtTo) + "'";
}

const std::string& DiagnosisQuery::Member(const HKeyValueDataNode& a_row, const char* a_szKey) {
    static const std::string empty;
    const HKeyValueDataNode* member = a_row.FindChild(a_szKey);
    return member ? member->Value() : empty;
}

}  // namespace vesko
