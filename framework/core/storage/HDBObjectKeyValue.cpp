#include "framework/core/data/HString.h"
#include "framework/core/storage/HDBObject.h"
#include "framework/core/storage/UriEscape.h"

namespace vesko {

namespace {

const std::string kTable = "KeyValueData";

// A key is stored as given, URI-escaped: "a'b" and "ab" are two keys.
std::string StoredKey(std::string_view a_strKey) { return UriEscape::Escape(a_strKey); }

bool HasQuote(std::string_view a_strKey) { return a_strKey.find_first_of("\"'") != std::string_view::npos; }

// Files written before keys were kept whole hold a key with quote characters without them.
std::string LegacyStoredKey(std::string_view a_strKey) {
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
    const std::string key = StoredKey(a_strKey);
    // A file may hold a key more than once (concurrent writers of old); its first row is the one every read
    // and write has used since, so it holds the newest value.
    std::optional<DataTable> table;
    if (!HasQuote(a_strKey)) {
        table = SelectTable(a_db, "Value", "where Key=? order by DataNo limit 1", {key}, kTable);
    } else {
        table = SelectTable(a_db, "Value", "where Key in (?1, ?2) order by Key=?1 desc, DataNo limit 1",
                            {key, LegacyStoredKey(a_strKey)}, kTable);
    }
    if (!table || table->Rows.empty()) return a_strDefault;
    return UriEscape::Unescape(DataValueText(table->Rows.front()["Value"]));
}

bool HDBObject::SetKeyValue(const Db& a_db, const std::string& a_strKey, const std::string& a_strValue) {
    if (a_strKey.empty()) return false;
    // One statement, so that writers of a new key on several threads cannot each find it missing and add a
    // row: the key's first row is replaced in place (same DataNo), or a row is added when there is none.
    static const std::string kUpsert =
        "insert or replace into KeyValueData(DataNo, Key, Value) "
        "values ((select min(DataNo) from KeyValueData where Key=?1), ?1, ?2);";
    return Execute(a_db, "SetString", kTable, kUpsert, "insert or replace into KeyValueData",
                   {StoredKey(a_strKey), UriEscape::Escape(a_strValue)});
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
