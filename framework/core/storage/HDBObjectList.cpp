/*
 * Stores and reads list items: table rows that carry their list's name in Category and a JSON tree
 * in Value. A read goes from GetList or SearchList through ListRows, which checks the table name
 * and builds the condition, to SelectTable; ItemOf then turns each row back into an item.
 * SearchList filters twice, first in SQL on the stored escaped text and then in memory on the
 * readable text. The member functions at the end pass their own m_dbItem to the versions that take
 * a database handle.
 */
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/storage/HDBObject.h"
#include "framework/core/storage/HDBStatement.h"
#include "framework/core/storage/UriEscape.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// ListCondition drops a caller's condition made of white space alone, because keeping it would
// produce "where   and Category=...", which is not valid SQL.
bool Blank(std::string_view a_str) { return a_str.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Works without the locale: bytes outside A to Z come back unchanged, so the bytes of a multi-byte
// UTF-8 character are compared exactly.
char Lower(char a_c) { return (a_c >= 'A' && a_c <= 'Z') ? static_cast<char>(a_c - 'A' + 'a') : a_c; }

// Whether the text holds the keyword, ASCII letters in any case (as SQLite's LIKE compares).
bool HoldsKeyword(std::string_view a_strText, std::string_view a_strKeyword) {
    // An empty keyword counts as found in any text, so a search for nothing keeps the rows it
    // read.
    if (a_strKeyword.empty()) return true;
    if (a_strText.size() < a_strKeyword.size()) return false;
    // The start i stops where the keyword still fits. For the text "abc" and the keyword "BC", i
    // takes 0 and 1; at 1 both letters match, k reaches 2 and the answer is true.
    for (size_t i = 0; i + a_strKeyword.size() <= a_strText.size(); ++i) {
        size_t k = 0;
        while (k < a_strKeyword.size() && Lower(a_strText[i + k]) == Lower(a_strKeyword[k])) ++k;
        if (k == a_strKeyword.size()) return true;
    }
    return false;
}

// Damaged content does not lose the row: a date that cannot be parsed becomes
// DateTime::MinValue(), and a Value that gives no JSON tree becomes an empty node. Callers can
// therefore use Data of an item that was read without a null test.
HDBObject::ListDataItem ItemOf(const DataRow& a_row) {
    const std::string regDt = UriEscape::Unescape(DataValueText(a_row["RegDt"]));
    HKeyValueDataNode::Ptr data =
        HKeyValueDataNode::CreateFromJsonString(UriEscape::Unescape(DataValueText(a_row["Value"])));
    return HDBObject::ListDataItem(HString::ToAtoi(DataValueText(a_row["DataNo"]), 0),
                                   UriEscape::Unescape(DataValueText(a_row["Category"])),
                                   UriEscape::Unescape(DataValueText(a_row["SortOrder"])),
                                   HString::TryParseDateTime(regDt).value_or(DateTime::MinValue()),
                                   data ? data : HKeyValueDataNode::Create());
}

// The where text of a list read: the list's rows in DataNo order, narrowed by the caller's condition.
std::string ListCondition(const std::string& a_strWhere, bool a_bSortDesc, const std::string& a_strListName) {
    // Without a list name the whole text is empty, so the caller's condition and the ordering are
    // dropped too and the read covers the entire table.
    if (a_strListName.empty()) return {};
    // The caller's condition comes without the word where. For the condition "DataNo > 7", the
    // list "memo" and descending order the result is "where DataNo > 7 and Category='memo' order
    // by DataNo desc".
    std::string where = "where ";
    if (!Blank(a_strWhere)) where += a_strWhere + " and ";
    where += "Category='" + HDBObject::StoredListName(a_strListName) + "'";
    where += std::string(" order by DataNo ") + (a_bSortDesc ? "desc" : "asc");
    return where;
}

}  // namespace

// Data starts as an empty node rather than null, because AddList refuses an item without one.
HDBObject::ListDataItem::ListDataItem() : RegDt(HTime::Now()), Data(HKeyValueDataNode::Create()) {}

HDBObject::ListDataItem::ListDataItem(int32_t a_nDataNo, std::string a_strListName,
                                      std::string a_strSortOrder, DateTime a_RegDt,
                                      HKeyValueDataNode::Ptr a_data)
    : DataNo(a_nDataNo),
      ListName(std::move(a_strListName)),
      SortOrder(std::move(a_strSortOrder)),
      RegDt(a_RegDt),
      Data(std::move(a_data)) {}

// Category holds the escaped name, so a comparison in SQL must use the same form. The escaped form
// has no quote characters, which lets ListCondition put it between single quotes as it is.
std::string HDBObject::StoredListName(std::string_view a_strListName) {
    return UriEscape::Escape(a_strListName);
}

bool HDBObject::AddList(const Db& a_db, const ListDataItem& a_dataItem, const std::string& a_strTableName) {
    // This test has to come first: Data is dereferenced below, and a row without a list name could
    // not be found again by its list.
    if (!a_dataItem.Data || a_dataItem.ListName.empty()) {
        engine::Log::Error("AddListData " + a_strTableName + " => an item without data or list name");
        return false;
    }
    HKeyValueData row;
    // A positive DataNo goes into the row and makes the insert ask for replacement, so an item
    // that was read and changed can be written over its old row. With 0 or less the column is left
    // out and the number is left to the database.
    if (a_dataItem.DataNo > 0) row["DataNo"].SetValue(HString::ToItoa(a_dataItem.DataNo));
    row["Category"].SetValue(a_dataItem.ListName);
    row["Value"].SetValue(a_dataItem.Data->ToJsonString());
    // SortOrder is only stored and handed back by the code here; lists are read in DataNo order.
    row["SortOrder"].SetValue(a_dataItem.SortOrder.empty() ? std::string("5000") : a_dataItem.SortOrder);
    row["RegDt"].SetValue(HString::ToDateTimeToA(a_dataItem.RegDt));
    return Insert(a_db, *row.ToKeyValueDataNode(), a_strTableName, a_dataItem.DataNo > 0, true);
}

// Shared by GetList and SearchList. The values in a_params must match the placeholders in
// a_strCondition one for one, since a different count is an error when the statement is bound.
// None means that the read was refused or failed, which differs from a table without rows.
std::optional<DataTable> HDBObject::ListRows(const Db& a_db, const char* a_szOperation,
                                             const std::string& a_strCondition, const SqlParams& a_params,
                                             bool a_bSortDesc, const std::string& a_strListName,
                                             const std::string& a_strTableName) {
    if (a_strTableName.empty()) return std::nullopt;
    // The table name goes into the statement's text: "DataList--" would end it before the list's condition.
    if (!HDBStatement::IsIdentifier(a_strTableName)) {
        engine::Log::Error(std::string(a_szOperation) + " => refused a table name that is not an identifier");
        return std::nullopt;
    }
    // Without a list name there is no condition, and so nothing to bind.
    return SelectTable(a_db, "*", ListCondition(a_strCondition, a_bSortDesc, a_strListName),
                       a_strListName.empty() ? SqlParams{} : a_params, a_strTableName);
}

std::optional<HDBObject::ListData> HDBObject::GetList(const Db& a_db, const std::string& a_strWhere,
                                                      bool a_bSortDesc, const std::string& a_strListName,
                                                      const std::string& a_strTableName) {
    const std::optional<DataTable> table =
        ListRows(a_db, "GetListData", a_strWhere, {}, a_bSortDesc, a_strListName, a_strTableName);
    // None is passed on for a failed read, while a list without rows gives an empty ListData, so
    // callers can tell the two apart.
    if (!table) return std::nullopt;
    ListData items;
    items.reserve(table->Rows.size());
    for (const DataRow& row : table->Rows) items.push_back(ItemOf(row));
    return items;
}

// When a_strListName is empty, ListRows drops the SQL condition together with its bound keyword
// and reads the whole table. The check in memory below is then the only filter, so it must stay
// even where the SQL test looks sufficient.
std::optional<HDBObject::ListData> HDBObject::SearchList(const Db& a_db, const std::string& a_strKeyward,
                                                         bool a_bSortDesc, const std::string& a_strListName,
                                                         const std::string& a_strTableName) {
    // instr rather than LIKE: the keyword is bound, has no wildcards to escape and no pattern length limit
    // (LIKE refuses patterns of 50,000 bytes and more). lower() folds ASCII letters only, as LIKE does; the
    // stored form is ASCII.
    const std::optional<DataTable> table =
        ListRows(a_db, "SearchListData", "instr(lower(Value), lower(?)) > 0",
                 {DataValue{UriEscape::Escape(a_strKeyward)}}, a_bSortDesc, a_strListName, a_strTableName);
    if (!table) return std::nullopt;
    ListData items;
    for (const DataRow& row : table->Rows) {
        // Matching the stored form also finds a keyword among the hexadecimal digits of escapes ("ED" in the
        // escape of a Hangul syllable); only the text itself counts.
        if (HoldsKeyword(UriEscape::Unescape(DataValueText(row["Value"])), a_strKeyward))
            items.push_back(ItemOf(row));
    }
    return items;
}

// The three members from here on add no rules of their own; checks, logging and results are those
// of AddList, GetList and SearchList.
bool HDBObject::AddListData(const ListDataItem& a_dataItem, const std::string& a_strTableName) {
    return AddList(m_dbItem, a_dataItem, a_strTableName);
}

std::optional<HDBObject::ListData> HDBObject::GetListData(const std::string& a_strWhere, bool a_bSortDesc,
                                                          const std::string& a_strListName,
                                                          const std::string& a_strTableName) {
    return GetList(m_dbItem, a_strWhere, a_bSortDesc, a_strListName, a_strTableName);
}

std::optional<HDBObject::ListData> HDBObject::SearchListData(const std::string& a_strKeyward,
                                                             bool a_bSortDesc,
                                                             const std::string& a_strListName,
                                                             const std::string& a_strTableName) {
    return SearchList(m_dbItem, a_strKeyward, a_bSortDesc, a_strListName, a_strTableName);
}

}  // namespace vesko
