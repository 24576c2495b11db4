/*
 * Builds the text of insert, update, delete and select statements without touching a database.
 * Each builder first refuses input it cannot use, then walks the tree's children through
 * EachColumn, which checks the names, and joins names and quoted values into SQL. Beside the SQL
 * it makes a trace text that leaves the values out. The quoting functions come in pairs: one
 * appends to a given string, the other returns a new one by calling the first.
 */
#include "framework/core/storage/HDBStatement.h"

#include <vector>

#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/storage/UriEscape.h"

namespace vesko {

namespace {

// Lets a builder report and leave in one return statement. The reason is dropped when the caller
// passed no string for it.
std::optional<HDBStatement::Text> Refuse(std::string* a_pError, std::string a_strReason) {
    if (a_pError) *a_pError = std::move(a_strReason);
    return std::nullopt;
}

// Leaves a_pError untouched on success, so a caller must look at the result and not at the text to
// know whether the name passed.
bool CheckTable(std::string_view a_strTableName, std::string* a_pError) {
    if (a_strTableName.empty()) {
        if (a_pError) *a_pError = "empty table name";
        return false;
    }
    if (!HDBStatement::IsIdentifier(a_strTableName)) {
        if (a_pError) *a_pError = "refused a table name that is not an identifier";
        return false;
    }
    return true;
}

// Compares the whole value: "NULL" and "Null" match, but "nulls" fails on its length and " null"
// does too.
bool IsNullText(std::string_view a_strValue) {
    if (a_strValue.size() != 4) return false;
    static constexpr char kNull[] = "null";
    for (size_t i = 0; i < 4; ++i) {
        char c = a_strValue[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kNull[i]) return false;
    }
    return true;
}

// Calls a_each(key, value) for the node's children that become columns: empty keys passed over, the others
// checked; false at the first key that is no identifier.
template <class Each>
bool EachColumn(HKeyValueDataNode& a_node, std::string* a_pError, Each a_each) {
    // The check runs child by child, so a_each may already have been called when a later key
    // fails. With the keys "a" and "b c" it is called for "a" and the answer is then false;
    // callers must throw away what they collected.
    for (int i = 0; i < a_node.Count(); ++i) {
        const auto child = a_node[i];
        if (!child || child->Key().empty()) continue;
        if (!HDBStatement::IsIdentifier(child->Key())) {
            if (a_pError) *a_pError = "refused a column name that is not an identifier";
            return false;
        }
        // The value is handed over raw. Quoting it is the callback's task, because an insert and
        // an update treat "null" differently.
        a_each(child->Key(), child->Value());
    }
    return true;
}

// Keeps the order of the children, which InsertMultiRows relies on to line up the cells of each
// row with the column list.
bool ColumnsOf(HKeyValueDataNode& a_node, std::vector<std::string>& a_columns, std::string* a_pError) {
    return EachColumn(a_node, a_pError, [&](const std::string& a_strKey, const std::string&) {
        a_columns.push_back(a_strKey);
    });
}

// The separator goes before each part but the first, so {"a", "b"} with ", " gives "a, b" and an
// empty vector gives an empty text.
std::string Joined(const std::vector<std::string>& a_parts, std::string_view a_separator) {
    std::string out;
    for (size_t i = 0; i < a_parts.size(); ++i) {
        if (i > 0) out.append(a_separator);
        out.append(a_parts[i]);
    }
    return out;
}

}  // namespace

// Compares character ranges directly, so the locale has no say and non-ASCII letters are refused.
// "_a1" passes; "1a", "a b" and "main.a" do not, so a table name cannot carry a schema prefix.
bool HDBStatement::IsIdentifier(std::string_view a_strName) {
    if (a_strName.empty()) return false;
    for (size_t i = 0; i < a_strName.size(); ++i) {
        const char c = a_strName[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        // A digit is accepted from the second character on, hence the test of i.
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

void HDBStatement::AppendQuotedLiteral(std::string& a_out, std::string_view a_strValue,
                                       bool a_bEscapeString) {
    a_out.push_back('\'');
    if (a_bEscapeString) {
        // The escaped form holds no quote.
        UriEscape::AppendEscaped(a_out, a_strValue);
    } else {
        // Doubling keeps a quote inside the literal: it's becomes 'it''s', which SQL reads back as
        // it's.
        for (const char c : a_strValue) {
            a_out.push_back(c);
            if (c == '\'') a_out.push_back('\'');
        }
    }
    a_out.push_back('\'');
}

// The null text goes in as it was written, since SQL keywords ignore letter case. Everything else
// is quoted, numbers included: 5 becomes '5', and the column's affinity decides how it is stored.
void HDBStatement::AppendValueLiteral(std::string& a_out, std::string_view a_strValue, bool a_bEscapeString) {
    if (IsNullText(a_strValue)) {
        a_out.append(a_strValue);
    } else {
        AppendQuotedLiteral(a_out, a_strValue, a_bEscapeString);
    }
}

std::string HDBStatement::QuotedLiteral(std::string_view a_strValue, bool a_bEscapeString) {
    std::string out;
    AppendQuotedLiteral(out, a_strValue, a_bEscapeString);
    return out;
}

std::string HDBStatement::ValueLiteral(std::string_view a_strValue, bool a_bEscapeString) {
    std::string out;
    AppendValueLiteral(out, a_strValue, a_bEscapeString);
    return out;
}

// With the children Key="a" and Value="null", the table T and a_bUpdateOnDup set, the SQL is
// "insert or replace into T(Key, Value) values ('a', null);" and the trace ends in "values (...)".
std::optional<HDBStatement::Text> HDBStatement::Insert(HKeyValueDataNode& a_param,
                                                       std::string_view a_strTableName, bool a_bUpdateOnDup,
                                                       bool a_bEscapeString, std::string* a_pError) {
    if (a_param.Count() == 0) return Refuse(a_pError, "no columns");
    if (!CheckTable(a_strTableName, a_pError)) return std::nullopt;
    // Both vectors grow in the same callback, which keeps the literal at each position with the
    // column at that position.
    std::vector<std::string> columns;
    std::vector<std::string> literals;
    const bool named =
        EachColumn(a_param, a_pError, [&](const std::string& a_strKey, const std::string& a_strValue) {
            columns.push_back(a_strKey);
            literals.push_back(ValueLiteral(a_strValue, a_bEscapeString));
        });
    if (!named) return std::nullopt;
    // Count() above also counts children with an empty key. A node holding only those gets this
    // far and would give an empty column list.
    if (columns.empty()) return Refuse(a_pError, "no columns");
    const std::string head = std::string("insert ") + (a_bUpdateOnDup ? "or replace" : "") + " into " +
                             std::string(a_strTableName) + "(" + Joined(columns, ", ") + ") values (";
    return Text{head + Joined(literals, ", ") + ");", head + "...)"};
}

std::optional<HDBStatement::Text> HDBStatement::InsertMultiRows(HKeyValueDataNode& a_dataList,
                                                                std::string_view a_strTableName,
                                                                bool a_bUpdateOnDup, bool a_bEscapeString,
                                                                std::string* a_pError) {
    if (a_dataList.Count() == 0) return Refuse(a_pError, "no rows");
    if (!CheckTable(a_strTableName, a_pError)) return std::nullopt;
    const auto first = a_dataList[0];
    // The first row decides the columns for the whole statement, so it must exist and have
    // children; later rows are not held to that.
    if (!first || first->Count() == 0) return Refuse(a_pError, "the first row has no columns");
    std::vector<std::string> columns;
    if (!ColumnsOf(*first, columns, a_pError)) return std::nullopt;
    if (columns.empty()) return Refuse(a_pError, "the first row has no columns");

    const std::string head = std::string("insert ") + (a_bUpdateOnDup ? "or replace" : "") + " into " +
                             std::string(a_strTableName) + "(" + Joined(columns, ",") + ") ";
    std::string sql = head;
    int rows = 0;
    for (int r = 0; r < a_dataList.Count(); ++r) {
        const auto row = a_dataList[r];
        // Null rows are passed over. The separator below therefore depends on rows, the number of
        // rows written so far, and not on the index r.
        if (!row) continue;
        sql.append(rows == 0 ? " SELECT " : " UNION SELECT ");
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) sql.append(", ");
            // Cells are looked up by name, so a row may hold its keys in another order, and keys
            // the first row lacks are ignored. For the rows {A=1, B=2} and {B=3} the selects are
            // '1', '2' and '', '3'.
            const HKeyValueDataNode* cell = row->FindChild(columns[c]);
            AppendValueLiteral(sql, cell ? std::string_view(cell->Value()) : std::string_view(),
                               a_bEscapeString);
        }
        ++rows;
    }
    return Text{std::move(sql), head + "... (" + std::to_string(rows) + " rows)"};
}

std::optional<HDBStatement::Text> HDBStatement::Update(HKeyValueDataNode& a_param,
                                                       std::string_view a_strWhere,
                                                       std::string_view a_strTableName, bool a_bEscapeString,
                                                       std::string* a_pError) {
    if (a_param.Count() == 0) return Refuse(a_pError, "no columns");
    // Without a where text the update would change all rows of the table, so an empty one is
    // refused instead of being taken as "no condition".
    if (a_strWhere.empty()) return Refuse(a_pError, "empty where text");
    if (!CheckTable(a_strTableName, a_pError)) return std::nullopt;
    std::vector<std::string> assignments;
    // The names are collected a second time because the assignments contain the values, which must
    // stay out of the trace.
    std::vector<std::string> columns;
    const bool named =
        EachColumn(a_param, a_pError, [&](const std::string& a_strKey, const std::string& a_strValue) {
            columns.push_back(a_strKey);
            // QuotedLiteral, not ValueLiteral: the value "null" gives Value='null', a text of four
            // letters.
            assignments.push_back(a_strKey + "=" + QuotedLiteral(a_strValue, a_bEscapeString));
        });
    if (!named) return std::nullopt;
    if (assignments.empty()) return Refuse(a_pError, "no columns");
    const std::string head = "update " + std::string(a_strTableName) + " set ";
    return Text{head + Joined(assignments, ", ") + " " + std::string(a_strWhere) + ";",
                head + Joined(columns, ", ")};
}

// Adds the word where itself, unlike Update and Select. Passing a text that already starts with it
// would give "where where" and fail to compile.
std::optional<HDBStatement::Text> HDBStatement::Delete(std::string_view a_strWhere,
                                                       std::string_view a_strTableName,
                                                       std::string* a_pError) {
    // An empty condition would leave "where ;" behind, so it is turned down before any text is
    // built.
    if (a_strWhere.empty()) return Refuse(a_pError, "empty where text");
    if (!CheckTable(a_strTableName, a_pError)) return std::nullopt;
    return Text{"delete from " + std::string(a_strTableName) + " where " + std::string(a_strWhere) + ";",
                "delete from " + std::string(a_strTableName)};
}

// Only emptiness is checked. The from-clause is not held to the identifier rule, so it may name
// several tables or a join; it goes into the trace, whereas the select list and the where text do
// not.
std::optional<HDBStatement::Text> HDBStatement::Select(std::string_view a_strSelect,
                                                       std::string_view a_strWhere,
                                                       std::string_view a_strFrom, std::string* a_pError) {
    if (a_strSelect.empty() || a_strFrom.empty()) return Refuse(a_pError, "empty select list or from-clause");
    return Text{"select " + std::string(a_strSelect) + " from " + std::string(a_strFrom) + " " +
                    std::string(a_strWhere) + ";",
                "select from " + std::string(a_strFrom)};
}

}  // namespace vesko
