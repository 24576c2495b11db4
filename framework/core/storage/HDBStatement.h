#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vesko {

class HKeyValueDataNode;

// The SQL texts that HDBObject builds from trees. Values are quoted by one rule and, unless escaping is
// turned off, stored URI-escaped. Table names and the tree keys that become column names must be SQL
// identifiers (a server reply's keys must never become SQL text); a statement that would need another one is
// refused. Children with an empty key are passed over. Select lists, from-clauses and where texts are program
// text and go in unchanged.
class HDBStatement {
public:
    struct Text {
        std::string sql;
        // The statement's kind, table and columns, for the debug trace: values and where texts carry health
        // data, search words and setting keys, so neither is in it.
        std::string trace;
    };

    // ^[A-Za-z_][A-Za-z0-9_]*$
    static bool IsIdentifier(std::string_view a_strName);

    // "null" in any letter case stays unquoted (SQL NULL); anything else is quoted, escaped when asked, with
    // every "'" doubled.
    static std::string ValueLiteral(std::string_view a_strValue, bool a_bEscapeString);
    // The quoted form without the null rule (an update stores "null" as text).
    static std::string QuotedLiteral(std::string_view a_strValue, bool a_bEscapeString);
    static void AppendValueLiteral(std::string& a_out, std::string_view a_strValue, bool a_bEscapeString);
    static void AppendQuotedLiteral(std::string& a_out, std::string_view a_strValue, bool a_bEscapeString);

    // Each builder answers none, with the reason in a_pError, when the statement cannot be built: no usable
    // child, an empty table name or where text, a table name or key that is not an identifier.
    static std::optional<Text> Insert(HKeyValueDataNode& a_param, std::string_view a_strTableName,
                                      bool a_bUpdateOnDup, bool a_bEscapeString,
                                      std::string* a_pError = nullptr);
    // One statement uniting one SELECT per row; the columns are the first row's keys, and a row lacking one
    // supplies the empty text for it.
    static std::optional<Text> InsertMultiRows(HKeyValueDataNode& a_dataList, std::string_view a_strTableName,
                                               bool a_bUpdateOnDup, bool a_bEscapeString,
                                               std::string* a_pError = nullptr);
    // a_strWhere includes the word where.
    static std::optional<Text> Update(HKeyValueDataNode& a_param, std::string_view a_strWhere,
                                      std::string_view a_strTableName, bool a_bEscapeString,
                                      std::string* a_pError = nullptr);
    // a_strWhere is the bare condition.
    static std::optional<Text> Delete(std::string_view a_strWhere, std::string_view a_strTableName,
                                      std::string* a_pError = nullptr);
    // a_strWhere holds the word where and any ordering, or is empty.
    static std::optional<Text> Select(std::string_view a_strSelect, std::string_view a_strWhere,
                                      std::string_view a_strFrom, std::string* a_pError = nullptr);
};

}  // namespace vesko
