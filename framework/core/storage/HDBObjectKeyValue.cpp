#include "framework/core/storage/HDBObject.h"
#include "framework/core/storage/HDBStatement.h"
#include "framework/core/data/HString.h"
#include "framework/core/storage/UriEscape.h"

namespace vesko {

namespace {

const std::string kTable = "KeyValueData";

std::string StoredKey(const std::string& a_strKey) {
    std::string key;
    key.reserve(a_strKey.size());
    for (const char c : a_strKey) {
        if (c != '"' && c != '\'') key.push_back(c);
    }
    return UriEscape::Escape(key);
}

}  // namespace

std::string HDBObject::GetKeyValue(const Db& a_db, const std::string& a_strKey,
                                   const std::string& a_strDefault) {
    const std::optional<DataTable> table =
        SelectTable(a_db, "Value", "where Key='" + StoredKey(a_strKey) + "'", {}, kTable);
    if (!table || table->Rows.empty()) return a_strDefault;
    return UriEscape::Unescape(DataValueText(table->Rows.front()["Value"]));
}

bool HDBObject::SetKeyValue(const Db& a_db, const std::string& a_strKey, const std::string& a_strValue) {
    if (a_strKey.empty()) return false;
    const std::string key = StoredKey(a_strKey);
    const std::string value = UriEscape::Escape(a_strValue);
    const std::optional<DataTable> table = SelectTable(a_db, "*", "where Key='" + key + "'", {}, kTable);
    if (!table) return false;
    std::string sql;
    if (table->Rows.empty()) {
        sql = "insert into KeyValueData(Key, Value) values ('" + key + "', '" + value + "');";
    } else {
        sql = "update KeyValueData set Value='" + value + "' where DataNo=" +
              HDBStatement::QuotedLiteral(DataValueText(table->Rows.front()["DataNo"]), false) + ";";
    }
    return Execute(a_db, "SetString", kTable, sql, "set a value of KeyValueData", {});
}

std::string HDBObject::GetString(const std::string& a_strKey, const std::string& a_strDefaultValue) {
    return GetKeyValue(m_dbItem, a_strKey, a_strDefaultValue);
}

bool HDBObject::SetString(const std::string& a_strKey, const std::string& a_strValue) {
    return SetKeyValue(m_dbItem, a_strKey, a_strValue);
}

int32_t HDBObject::GetInt(const std::string& a_strKey, int32_t a_nDefaultValue) {
    return HString::ToAtoi(GetString(a_strKey, HString::ToItoa(a_nDefaultValue)), 0);
}

bool HDBObject::SetInt(const std::string& a_strKey, int32_t a_nValue) {
    return SetString(a_strKey, HString::ToItoa(a_nValue));
}

DateTime HDBObject::GetDateTime(const std::string& a_strKey, const DateTime& a_dateDefaultValue) {
    const std::string text = GetString(a_strKey, "");
    if (text.empty()) return a_dateDefaultValue;
    const DateTime value = HString::ToAtoDateTime(text);
    return value == DateTime::MinValue() ? a_dateDefaultValue : value;
}

bool HDBObject::SetDateTime(const std::string& a_strKey, const DateTime& a_dateTime) {
    return SetString(a_strKey, HString::ToDateTimeToA(a_dateTime));
}

}  // namespace vesko
