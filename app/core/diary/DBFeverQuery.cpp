// The diary's reads: children, records by child and type.
#include "app/core/diary/DBFever.h"

namespace vesko {

namespace {

// Builds and runs the selects for children and their records. Record reads put their condition
// together in RecordCondition, with the caller's text set in as it stands and its values passed on
// as bound parameters; the readers for single types only fix the type number and go through
// GetMDDataItems. GetMDDataItems and GetBabyItems turn a failed query into an empty tree, while
// TryGetMDDataItems and GetMDDataColumns let the caller see the failure.
bool Blank(std::string_view a_str) { return a_str.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

// Type 1 of child 812 with "(date>=?)" and "order by date desc" gives "where baby_id=812 and
// type=1 and (date>=?) and is_delete=0 order by date desc". a_strWhere is joined as it comes, so
// callers must bracket it themselves.
std::string DBFever::RecordCondition(int32_t a_nType, int64_t a_nBabyID, const std::string& a_strWhere,
                                     const std::string& a_strOrder, bool a_bIncludeDeleted) {
    std::string where = "where baby_id=" + std::to_string(a_nBabyID);
    // 0 stands for no type filter, as the report list uses it.
    if (a_nType != 0) where += " and type=" + std::to_string(a_nType);
    if (!Blank(a_strWhere)) where += " and " + a_strWhere;
    if (!a_bIncludeDeleted) where += " and is_delete=0";
    // Must come last and bring its own "order by"; it may also carry a limit.
    if (!Blank(a_strOrder)) where += " " + a_strOrder;
    return where;
}

HKeyValueData DBFever::GetMDDataItems(int32_t a_nType, int64_t a_nBabyID, const Where& a_where,
                                      const std::string& a_strOrder, bool a_bIncludeDeleted) {
    // The caller's condition is wrapped, so that an "or" in it stays inside the child's rows.
    const std::string condition = Blank(a_where.text) ? std::string() : "(" + a_where.text + ")";
    const SqlWhere where(RecordCondition(a_nType, a_nBabyID, condition, a_strOrder, a_bIncludeDeleted),
                         a_where.params);
    return SelectQuery("*", where, "md_data", "_id").value_or(HKeyValueData());
}

// Deleted rows are always left out; nullopt means the query failed, an empty tree that no row
// matched.
std::optional<HKeyValueData> DBFever::TryGetMDDataItems(int32_t a_nType, int64_t a_nBabyID,
                                                        const Where& a_where, const std::string& a_strOrder) {
    const std::string condition = Blank(a_where.text) ? std::string() : "(" + a_where.text + ")";
    const SqlWhere where(RecordCondition(a_nType, a_nBabyID, condition, a_strOrder, false), a_where.params);
    return SelectQuery("*", where, "md_data", "_id");
}

std::optional<DataTable> DBFever::GetMDDataColumns(const std::string& a_strColumns, int32_t a_nType,
                                                   int64_t a_nBabyID, const Where& a_where,
                                                   const std::string& a_strOrder) {
    // "and" binds tighter than "or", so an unbracketed "type=1 or type=2" would also return type 2
    // rows of other children.
    const std::string condition = Blank(a_where.text) ? std::string() : "(" + a_where.text + ")";
    const SqlWhere where(RecordCondition(a_nType, a_nBabyID, condition, a_strOrder, false), a_where.params);
    return SelectQueryRetDataTable(a_strColumns, where, "md_data");
}

// Deleted children come back too unless the condition excludes them, as the export does with
// "is_delete=0".
HKeyValueData DBFever::GetBabyItems(const Where& a_where) {
    const std::string where =
        (Blank(a_where.text) ? std::string() : "where " + a_where.text) + " order by _id asc";
    return SelectQuery("*", SqlWhere(where, a_where.params), "md_baby").value_or(HKeyValueData());
}

HKeyValueData DBFever::GetFeverDataItems(int64_t a_nBabyID, const Where& a_where,
                                         const std::string& a_strOrder, bool a_bIncludeDeleted) {
    return GetMDDataItems(1, a_nBabyID, a_where, a_strOrder, a_bIncludeDeleted);
}

HKeyValueData DBFever::GetReducerDataItems(int64_t a_nBabyID, const Where& a_where,
                                           const std::string& a_strOrder, bool a_bIncludeDeleted) {
    return GetMDDataItems(2, a_nBabyID, a_where, a_strOrder, a_bIncludeDeleted);
}

HKeyValueData DBFever::GetResultDataItems(int64_t a_nBabyID, const Where& a_where,
                                          const std::string& a_strOrder, bool a_bIncludeDeleted) {
    return GetMDDataItems(3, a_nBabyID, a_where, a_strOrder, a_bIncludeDeleted);
}

HKeyValueData DBFever::GetMemoDataItems(int64_t a_nBabyID, const Where& a_where,
                                        const std::string& a_strOrder, bool a_bIncludeDeleted) {
    return GetMDDataItems(4, a_nBabyID, a_where, a_strOrder, a_bIncludeDeleted);
}

HKeyValueData DBFever::GetReportDataItems(int64_t a_nBabyID, const Where& a_where,
                                          const std::string& a_strOrder, bool a_bIncludeDeleted) {
    return GetMDDataItems(5, a_nBabyID, a_where, a_strOrder, a_bIncludeDeleted);
}

HKeyValueData DBFever::GetWhenFeverDataItems(int64_t a_nBabyID, const Where& a_where,
                                             const std::string& a_strOrder, bool a_bIncludeDeleted) {
    return GetMDDataItems(7, a_nBabyID, a_where, a_strOrder, a_bIncludeDeleted);
}

// In the report list, rows of this type stand alone only when they have no group_id; the newest of
// a group hangs under its reading.
HKeyValueData DBFever::GetCovidRecordDataItems(int64_t a_nBabyID, const Where& a_where,
                                               const std::string& a_strOrder, bool a_bIncludeDeleted) {
    return GetMDDataItems(101, a_nBabyID, a_where, a_strOrder, a_bIncludeDeleted);
}

// These are never rows of their own in the report list: the newest of a group is attached to its
// reading as covid_symptom.
HKeyValueData DBFever::GetCovidSymptomDataItems(int64_t a_nBabyID, const Where& a_where,
                                                const std::string& a_strOrder, bool a_bIncludeDeleted) {
    return GetMDDataItems(102, a_nBabyID, a_where, a_strOrder, a_bIncludeDeleted);
}

}  // namespace vesko
