/*
 * Finds, opens and prepares a user's SQLite diary file, and gives new records their local ids.
 * Init turns the user number into a file name with the help of stamps in DataManager, opens that
 * file, has it checked and upgraded, then writes the user number into it. That number is what lets
 * a guest's diary be recognised later by searching the folder when the settings have lost its
 * stamp. The schema version, the owner and the local id counter live in the diary's own key-value
 * table, so they travel with the file. The upgrade and the id counter read and write under the
 * database lock, while new records are built in memory and not stored here.
 */
#include "app/core/diary/DBFever.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "app/core/diary/DiaryRecordContext.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/storage/UriEscape.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

namespace fs = std::filesystem;

// As the template has it (resources/schema/dataFever.sql).
const char* const kTestResultIndex =
    "CREATE INDEX IF NOT EXISTS md_data_test_result ON md_data(baby_id, data_1, data_2, date, data_3, "
    "is_delete) "
    "WHERE type=101;";

const std::string kKeyValueTable = "KeyValueData";
// The user number the diary belongs to, kept in the diary itself.
const char* const kOwnerKey = "DIARY_USER_NO";
// The local guest's diary found again after its stamp was lost.
const char* const kGuestFileKey = "LOCAL_GUEST_DB_FILE";

}  // namespace

// Zero padding gives a four-digit year a fixed width of 14, so stamps sort as text in time order:
// 5 March 2024, 07:08:09 becomes "20240305070809". With the terminator that takes 15 of the 16
// bytes.
std::string DBFever::FileStamp(const DateTime& a_time) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", a_time.Year(), a_time.Month(), a_time.Day(),
                  a_time.Hour(), a_time.Minute(), a_time.Second());
    return text;
}

DataValue DBFever::StoredText(std::string_view a_strValue) { return UriEscape::Escape(a_strValue); }

// from_chars skips no blanks, accepts no "+" and reports overflow through ec. It also stops
// quietly at the first foreign character, hence the test of ptr: "12a" parses as 12 with ptr on
// the "a" and is refused, while "-12" is accepted.
std::optional<int64_t> DBFever::ParseId(std::string_view a_strText) {
    if (a_strText.empty()) return std::nullopt;
    const char* begin = a_strText.data();
    const char* end = begin + a_strText.size();
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string DBFever::GetDBFileName(int32_t a_nUserNo) {
    return GetDBFileName(a_nUserNo, SqliteFolders::FromEngine());
}

// The name is a pure function of the stored stamp, so the stamp must stay the same for as long as
// the file is in use: another stamp hashes to another name, and the user would be given a
// different file. User 42 with the stamp "20240305070809" gets the MD5 of "42_20240305070809".
std::string DBFever::GetDBFileName(int32_t a_nUserNo, const SqliteFolders& a_folders) {
    const std::string user = HString::ToItoa(a_nUserNo);
    std::string stamp;
    std::string hashed;
    if (a_nUserNo > 0) {
        const std::string key = "USER_DB_DATE_" + user;
        stamp = DataManager::GetString(key);
        if (stamp.empty()) {
            stamp = FileStamp(HTime::Now());
            DataManager::SetString(key, stamp);
        }
        hashed = user + "_" + stamp;
    } else {
        // The local guest keeps the whole hashed text under its own number.
        stamp = DataManager::GetString(user);
        if (stamp.empty()) {
            // The stamp went with the settings store, not the diary: the guest's diary in the folder is the
            // one that says whose it is.
            const std::string kept = DataManager::GetString(kGuestFileKey);
            std::error_code ec;
            // The remembered name counts as long as its file exists; otherwise the folder is
            // searched again. The error_code form makes a failed lookup read as no file instead of
            // throwing.
            if (!kept.empty() && fs::is_regular_file(a_folders.data / (kept + ".bytes"), ec)) return kept;
            if (const std::optional<std::string> found = FindDiaryOf(a_nUserNo, a_folders)) {
                engine::Log::Warning("DBFever: the local guest's diary is found again in " + *found +
                                     ".bytes");
                DataManager::SetString(kGuestFileKey, *found);
                return *found;
            }
            // Here the number goes into the stored text itself, as in "-1_20240305070809", whereas
            // a positive user's setting holds the bare stamp and the number is put in front at
            // each call.
            stamp = user + "_" + FileStamp(HTime::Now());
        }
        DataManager::SetString(user, stamp);
        hashed = stamp;
    }
    if (HDBObject::DEBUG_MODE) engine::Log::Info("USER_DB_DATE : " + stamp);
    return HUtil::MD5(hashed);
}

// Opens each candidate file and compares the owner number stored inside, since a hashed name
// cannot be turned back into a user. A folder that cannot be listed ends the loop and gives none.
std::optional<std::string> DBFever::FindDiaryOf(int32_t a_nUserNo, const SqliteFolders& a_folders) {
    std::optional<std::string> found;
    fs::file_time_type newest;
    std::error_code ec;
    for (fs::directory_iterator it(a_folders.data, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string stem = path.stem().string();
        // An MD5 name is 32 lowercase hex digits, so files named in another way are passed over
        // without being opened as databases.
        const bool named = path.extension() == ".bytes" && stem.size() == 32 &&
                           std::all_of(stem.begin(), stem.end(), [](char a_c) {
                               return (a_c >= '0' && a_c <= '9') || (a_c >= 'a' && a_c <= 'f');
                           });
        std::error_code typeError;
        if (!named || !it->is_regular_file(typeError)) continue;
        DBFever probe;
        // The base class Init is called on purpose: DBFever's own would look up the file name
        // again, which can lead back into this search, and would write an owner into the file
        // being examined.
        probe.HDBObject::Init(path.filename().string(), TEMPLATE_NAME, a_folders);
        if (probe.GetString(kOwnerKey) != HString::ToItoa(a_nUserNo)) continue;
        const fs::file_time_type written = it->last_write_time(typeError);
        // The first match is taken whatever its time, because the file clock's epoch is
        // unspecified and a default time is no dependable minimum. Of two files with equal times
        // the one met first stays.
        if (!found || written > newest) {
            found = stem;
            newest = written;
        }
    }
    return found;
}

// Asking for a path can write settings: a positive user without a stamp is given one here.
std::string DBFever::GetDBPath(int32_t a_nUserNo) const {
    if (!IsInit()) return {};
    return GetDBPath(GetDBFileName(a_nUserNo) + ".bytes");
}

void DBFever::Init(int32_t a_nUserNo) { Init(a_nUserNo, SqliteFolders::FromEngine()); }

void DBFever::Init(int32_t a_nUserNo, SqliteFolders a_folders) {
    // Named before the folders move into the open.
    const std::string name = GetDBFileName(a_nUserNo, a_folders) + ".bytes";
    OpenDiaryFile(name, std::move(a_folders));
    // Whose diary this is, so that it can be found again when the settings store lost its name.
    if (dbItem() && dbItem()->CanExQuery() && GetString(kOwnerKey) != HString::ToItoa(a_nUserNo))
        SetString(kOwnerKey, HString::ToItoa(a_nUserNo));
}

void DBFever::OpenDiaryFile(const std::string& a_strFileName, SqliteFolders a_folders) {
    HDBObject::Init(a_strFileName, TEMPLATE_NAME, std::move(a_folders));
    OnCheckDBUpdate();
}

// The column is looked up first because SQLite has no "IF NOT EXISTS" for ADD COLUMN. A lookup
// that fails changes nothing, and a failed ALTER is logged, not thrown, so the rest of the upgrade
// goes on.
void DBFever::AddMissingColumn(const std::string& a_strTable, const std::string& a_strColumn,
                               const std::string& a_strDefinition) {
    const auto columns = SelectQueryRetDataTable("name", SqlWhere("where name=?", {a_strColumn}),
                                                 "pragma_table_info('" + a_strTable + "')");
    if (!columns || !columns->Rows.empty()) return;
    try {
        dbItem()->ExecuteNonQuery("ALTER TABLE " + a_strTable + " ADD COLUMN " + a_strColumn + " " +
                                  a_strDefinition + ";");
    } catch (const SqliteException& e) {
        engine::Log::Error("DBFever: adding " + a_strTable + "." + a_strColumn + " => " + e.FullText());
    }
}

// Keeps a failed read apart from a missing row: none means the query failed, 0 means no version
// was stored yet. The open check treats the first as an unusable file and the second as a schema
// to upgrade.
std::optional<int32_t> DBFever::ReadVersion() {
    const auto version = SelectQueryRetDataTable(
        "Value", SqlWhere("where Key=? order by DataNo limit 1", {StoredText("DB_VER")}), kKeyValueTable);
    if (!version) return std::nullopt;
    return version->Rows.empty()
               ? 0
               : HString::ToAtoi(UriEscape::Unescape(DataValueText(version->Rows[0]["Value"])), 0);
}

// Runs in two stages: first it decides whether the file can be used, replacing a damaged one, then
// it upgrades the schema. Each early return leaves the schema untouched, and the results of the
// previous open are cleared first so that no old notice survives.
void DBFever::OnCheckDBUpdate() {
    m_openCheck = {};
    m_openNotice = OpenNotice::None;
    if (!dbItem()) return;
    // The missing template has been logged; nothing here could work.
    if (!dbItem()->CanExQuery()) {
        m_openCheck.failure = engine::StoreFailure::Other;
        m_openNotice = OpenNotice::Unusable;
        return;
    }
    engine::StoreFailure found = CheckIntact();
    // A version that cannot be read makes no diary either, unless another user of the file holds it.
    if (found == engine::StoreFailure::None && !ReadVersion())
        found = LastFailure() == engine::StoreFailure::Busy ? engine::StoreFailure::Busy
                                                            : engine::StoreFailure::Damaged;
    if (found == engine::StoreFailure::Damaged) {
        engine::Log::Error("DBFever: the diary file " + GetDBPath() + " is damaged");
        m_openCheck = SetAsideAndRenew(true);
        // Setting the old file aside is not enough; the database must also accept statements
        // again. If either fails, the upgrade is skipped.
        const bool renewed = !m_openCheck.setAside.empty() && dbItem()->CanExQuery();
        m_openNotice = !renewed                      ? OpenNotice::Unusable
                       : m_openCheck.carriedRows > 0 ? OpenNotice::Renewed
                                                     : OpenNotice::RenewedEmpty;
        if (!renewed) return;
    } else if (found != engine::StoreFailure::None) {
        m_openCheck.failure = found;
        m_openNotice = OpenNotice::Unusable;
        return;
    }
    const auto db = dbItem();
    RunLocked([&] {
        // Read again under the lock, since the earlier check ran outside it and the file may have
        // been replaced by a new diary in between. The return below leaves just this lambda.
        const std::optional<int32_t> stored = ReadVersion();
        if (!stored) {
            engine::Log::Error("DBFever: the diary file " + GetDBPath() + " cannot be read as a diary");
            return;
        }
        if (*stored < 1) {
            AddMissingColumn("md_baby", "highrisks", "TEXT");
            // As the template has it: a row without a group reads as in no group.
            AddMissingColumn("md_data", "group_id", "TEXT DEFAULT ''");
            // These come after the columns because the last one indexes group_id, which an older
            // md_data may have lacked. Each has its own try, so one failure does not stop the
            // others.
            for (const char* index :
                 {"CREATE INDEX IF NOT EXISTS md_data_baby_type_date ON md_data(baby_id, type, date);",
                  "CREATE INDEX IF NOT EXISTS md_data_baby_date ON md_data(baby_id, date);",
                  "CREATE INDEX IF NOT EXISTS md_data_group ON md_data(group_id);"}) {
                try {
                    db->ExecuteNonQuery(index);
                } catch (const SqliteException& e) {
                    engine::Log::Error(std::string("DBFever: ") + index + " => " + e.FullText());
                }
            }
        }
        // Indexes added since the version was fixed at 1: made once in a file that lacks them.
        try {
            // Being partial, this index holds type 101 rows alone, and SQLite considers it just
            // for queries whose condition implies type=101.
            db->ExecuteNonQuery(kTestResultIndex);
        } catch (const SqliteException& e) {
            engine::Log::Error(std::string("DBFever: ") + kTestResultIndex + " => " + e.FullText());
        }
        SetInt("DB_VER", DB_VERSION);
    });
}

// The stored value is the last id handed out. With no row, current is 0, "-1" is stored and -1
// returned; the next call gives -2. Since valid ids are below zero, 0 is free to mean failure.
int64_t DBFever::GetNextLocalIndex() {
    int64_t next = 0;
    RunLocked([&] {
        // Read as a table, so that a failed read is never taken for a counter that starts again at 0.
        const auto stored = SelectQueryRetDataTable(
            "Value", SqlWhere("where Key=? order by DataNo limit 1", {StoredText("LOCAL_AI_INDEX")}),
            kKeyValueTable);
        if (!stored) return;
        int64_t current = 0;
        if (!stored->Rows.empty()) {
            const std::string text = UriEscape::Unescape(DataValueText(stored->Rows[0]["Value"]));
            const auto parsed = ParseId(text);
            if (!parsed) {
                engine::Log::Error("DBFever: LOCAL_AI_INDEX holds no integer; no local id handed out");
                return;
            }
            // A positive counter is pulled down to 0, so a stored 5 leads to -1 and a local id
            // cannot fall among the server's positive ones.
            current = std::min<int64_t>(*parsed, 0);
        }
        // One less than the smallest 64-bit value would overflow, so the counter stops here.
        if (current == std::numeric_limits<int64_t>::min()) return;
        // The id is given out once its counter is written; after a failed write the same id could
        // otherwise be issued twice.
        if (SetString("LOCAL_AI_INDEX", std::to_string(current - 1))) next = current - 1;
    });
    if (next == 0) engine::Log::Error("DBFever: no local id could be handed out");
    return next;
}

HKeyValueDataNode::Ptr DBFever::NewMDDataItem(int32_t a_nType) {
    return NewMDDataItem(a_nType, GetNextLocalIndex());
}

HKeyValueDataNode::Ptr DBFever::NewMDDataItem(int32_t a_nType, int64_t a_nLocalID) {
    const auto context = DiaryRecordContext::Get();
    const int64_t id = a_nLocalID;
    auto item = HKeyValueDataNode::Create(std::to_string(id));
    item->SetChild("_id", std::to_string(id));
    item->SetChild("baby_id", std::to_string(context->SelBabyID()));
    item->SetChild("app_code", "100");
    item->SetChild("type", HString::ToItoa(a_nType));
    item->SetChild("weight", HString::ToFtoa(context->SelBabyWeight()));
    const double latitude = context->LocationLatitude();
    const double longitude = context->LocationLongitude();
    // A coordinate of exactly 0 counts as no location, and the pair is left out together so that a
    // record does not carry half a position.
    if (latitude != 0 && longitude != 0) {
        item->SetChild("lat", HString::ToDtoa(latitude));
        item->SetChild("lng", HString::ToDtoa(longitude));
    }
    if (context->IsTestMode()) item->SetChild("is_test", "1");
    // One clock reading serves both fields, so a new record's date and last_update_de are equal
    // even if a second passes meanwhile.
    const std::string now = HString::ToDateTimeToA(HTime::Now());
    item->SetChild("date", now);
    item->SetChild("last_update_de", now);
    return item;
}

}  // namespace vesko
