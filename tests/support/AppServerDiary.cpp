// The loopback server's diary state: children, records, the user's extra members and ad events per user.
#include <nlohmann/json.hpp>

#include "framework/core/data/HString.h"
#include "tests/support/AppServer.h"

namespace vesko::test {

namespace {

using Json = nlohmann::ordered_json;

ScriptedReply Reply(const Json& a_response) {
    ScriptedReply reply;
    reply.body = "<response>" + a_response.dump() + "</response>";
    return reply;
}

// A refusal carries the code alone, with no data members.
ScriptedReply Refused(const char* a_szCode) { return Reply(Json{{"rc", a_szCode}}); }

Json ToJson(const AppServer::Row& a_row) {
    Json out = Json::object();
    for (const auto& [name, value] : a_row) out[name] = value;
    return out;
}

// A JSON object of a field as a row of texts; none when it is no object.
std::optional<AppServer::Row> RowOf(const Json& a_json) {
    if (!a_json.is_object()) return std::nullopt;
    AppServer::Row row;
    // Values that are not strings are kept as their JSON text: 5 becomes "5" and true becomes
    // "true".
    for (const auto& [name, value] : a_json.items())
        row[name] = value.is_string() ? value.get<std::string>() : value.dump();
    return row;
}

// Malformed text gives a discarded value instead of an exception. The is_object checks, in RowOf
// or at the call, turn that into a refusal.
Json Parse(const std::optional<std::string>& a_text) {
    return Json::parse(a_text.value_or(""), nullptr, false);
}

// The whole text must be an integer: "12" gives 12 and "-3" gives -3, while "12a" and a number too
// large for long long give none.
std::optional<int64_t> IdOf(const std::string& a_text) {
    if (a_text.empty()) return std::nullopt;
    size_t used = 0;
    try {
        const long long id = std::stoll(a_text, &used);
        if (used != a_text.size()) return std::nullopt;
        return id;
    } catch (...) {
        return std::nullopt;
    }
}

std::string Member(const AppServer::Row& a_row, const std::string& a_name) {
    const auto it = a_row.find(a_name);
    return it == a_row.end() ? std::string() : it->second;
}

// The rows changed after the from-time ("" for all), in id order.
Json ChangedSince(const std::map<int64_t, AppServer::Row>& a_rows, const std::string& a_from,
                  const std::function<bool(const AppServer::Row&)>& a_filter) {
    Json list = Json::array();
    // The map is keyed by id, which gives the order. The time test compares texts and is strict,
    // so a row stamped exactly at the from-time is left out, as is a row without last_update_de
    // once a from-time is given.
    for (const auto& [id, row] : a_rows)
        if (a_filter(row) && (a_from.empty() || Member(row, "last_update_de") > a_from))
            list.push_back(ToJson(row));
    return list;
}

}  // namespace

// Until this is called, ServeDiary declines every request.
void AppServer::UseDiaryState() {
    std::lock_guard guard(m_lock);
    m_bDiaryState = true;
}

void AppServer::AddDiaryChild(int a_nUserNo, Row a_row) {
    std::lock_guard guard(m_lock);
    // value_or evaluates its argument either way, so the counter moves on even when the row brings
    // its own id. With the counter at 100, a row with "_id" "7" is stored under 7 and the counter
    // becomes 101.
    const int64_t id = IdOf(Member(a_row, "_id")).value_or(m_nNextServerId++);
    a_row["_id"] = std::to_string(id);
    m_diary[a_nUserNo].children[id] = std::move(a_row);
}

// Puts the record straight into the state. Unlike UploadDiaryRecords it bypasses StoreUploaded, so
// a record of type "5" added here is not shared with clinics.
void AppServer::AddDiaryRecord(int a_nUserNo, Row a_row) {
    std::lock_guard guard(m_lock);
    const int64_t id = IdOf(Member(a_row, "_id")).value_or(m_nNextServerId++);
    a_row["_id"] = std::to_string(id);
    m_diary[a_nUserNo].records[id] = std::move(a_row);
}

// The common end of both upload paths. The caller holds m_lock and has already written the final
// "_id" into the row, because ShareReport files the share under that id.
void AppServer::StoreUploaded(DiaryUser& a_user, int64_t a_nId, Row a_row) {
    a_row.erase("is_modified");
    // Shared before the row is moved into the records, since the move empties it.
    if (Member(a_row, "type") == "5") ShareReport(a_row);
    a_user.records[a_nId] = std::move(a_row);
}

// Has the effect of an upload request without going through one; the whole batch is stored under
// one lock, so no request sees half of it.
void AppServer::UploadDiaryRecords(int a_nUserNo, std::vector<Row> a_rows) {
    std::lock_guard guard(m_lock);
    DiaryUser& user = m_diary[a_nUserNo];
    for (Row& row : a_rows) {
        const int64_t id = IdOf(Member(row, "_id")).value_or(m_nNextServerId++);
        row["_id"] = std::to_string(id);
        StoreUploaded(user, id, std::move(row));
    }
}

std::vector<AppServer::Row> AppServer::DiaryChildren(int a_nUserNo) const {
    std::lock_guard guard(m_lock);
    std::vector<Row> out;
    // find instead of operator[], so asking about an unknown user gives an empty list and creates
    // no state.
    const auto user = m_diary.find(a_nUserNo);
    if (user != m_diary.end())
        for (const auto& [id, row] : user->second.children) out.push_back(row);
    return out;
}

std::vector<AppServer::Row> AppServer::DiaryRecords(int a_nUserNo) const {
    std::lock_guard guard(m_lock);
    std::vector<Row> out;
    const auto user = m_diary.find(a_nUserNo);
    if (user != m_diary.end())
        for (const auto& [id, row] : user->second.records) out.push_back(row);
    return out;
}

AppServer::Row AppServer::DiaryExtra(int a_nUserNo) const {
    std::lock_guard guard(m_lock);
    const auto user = m_diary.find(a_nUserNo);
    return user == m_diary.end() ? Row() : user->second.extra;
}

std::vector<AppServer::Row> AppServer::DiaryAdEvents(int a_nUserNo) const {
    std::lock_guard guard(m_lock);
    const auto user = m_diary.find(a_nUserNo);
    return user == m_diary.end() ? std::vector<Row>() : user->second.adEvents;
}

// No value means the request is not handled here, either because the diary state is off or because
// the function is not in the list. The lock is held to the end, which covers StoreUploaded and
// ShareReport below.
std::optional<ScriptedReply> AppServer::ServeDiary(const ApiCall& a_call) {
    static const char* const kFunctions[] = {"GetBabyData_V2",         "GetDataList_V2",
                                             "UpdateBabyData_V2",      "InsertDataList_V2",
                                             "UpdateUserDataExtra_V2", "InsertAdDataList_V2"};
    std::lock_guard guard(m_lock);
    if (!m_bDiaryState) return std::nullopt;
    if (std::find(std::begin(kFunctions), std::end(kFunctions), a_call.function) == std::end(kFunctions))
        return std::nullopt;
    const std::optional<int64_t> userNo = IdOf(a_call.Field("user_sn").value_or(""));
    if (!userNo || *userNo <= 0) return Refused("-1");
    // The first valid request of a user creates an empty state, so an unknown user gets empty
    // lists and not a refusal.
    DiaryUser& user = m_diary[static_cast<int>(*userNo)];
    const std::string from = a_call.Field("date_from").value_or("");

    if (a_call.function == "GetBabyData_V2") {
        const Json list = ChangedSince(user.children, from, [](const Row&) { return true; });
        return Reply(
            Json{{"rc", "1"}, {"data", {{"baby_cnt", std::to_string(list.size())}, {"baby_list", list}}}});
    }
    if (a_call.function == "GetDataList_V2") {
        const std::string baby = a_call.Field("baby_id").value_or("");
        const Json list = ChangedSince(user.records, from,
                                       [&](const Row& a_row) { return Member(a_row, "baby_id") == baby; });
        return Reply(Json{{"rc", "1"}, {"data_cnt", std::to_string(list.size())}, {"data_list", list}});
    }
    if (a_call.function == "UpdateBabyData_V2") {
        const std::optional<int64_t> sentId = IdOf(a_call.Field("baby_id").value_or(""));
        std::optional<Row> row = RowOf(Parse(a_call.Field("data")));
        if (!sentId || !row) return Refused("-2");
        // An id below 1 marks a child the server does not know yet: "0" or "-3" takes the next
        // server id, while "42" stays 42. The counter moves only when it is used.
        const int64_t id = *sentId < 1 ? m_nNextServerId++ : *sentId;
        (*row)["_id"] = std::to_string(id);
        row->erase("is_modified");
        // The sent row replaces the stored one as a whole; members missing from the request are
        // lost, unlike in the extra data below.
        user.children[id] = *row;
        return Reply(Json{{"rc", "1"}, {"update_data", ToJson(*row)}});
    }
    if (a_call.function == "InsertDataList_V2") {
        const Json list = Parse(a_call.Field("data_list"));
        if (!list.is_object()) return Refused("-2");
        Json result = Json::object();
        // The keys of the object are ignored; each record is identified by its own "_id".
        for (const auto& [key, value] : list.items()) {
            std::optional<Row> row = RowOf(value);
            const std::optional<int64_t> sentId = row ? IdOf(Member(*row, "_id")) : std::nullopt;
            // An entry that is no object or has no integer "_id" is skipped. It does not fail the
            // batch, and its absence from the result is the only sign.
            if (!sentId) continue;
            const int64_t id = *sentId < 1 ? m_nNextServerId++ : *sentId;
            // Maps the id as sent to the id as stored, so the client can renumber its records.
            // With the counter at 101, "-3" gives "-3": "101", and a known 42 gives "42": "42".
            result[std::to_string(*sentId)] = std::to_string(id);
            (*row)["_id"] = std::to_string(id);
            StoreUploaded(user, id, std::move(*row));
        }
        return Reply(Json{{"rc", "1"}, {"result", result}});
    }
    if (a_call.function == "UpdateUserDataExtra_V2") {
        std::optional<Row> extra = RowOf(Parse(a_call.Field("data")));
        if (!extra) return Refused("-2");
        // Merged member by member: names not sent keep their earlier values.
        for (auto& [name, value] : *extra) user.extra[name] = std::move(value);
        return Reply(Json{{"rc", "1"}});
    }
    // Only InsertAdDataList_V2 is left at this point. A name added to kFunctions without a branch
    // of its own above would end up here.
    const Json events = Parse(a_call.Field("ad_view_cnt_list"));
    if (!events.is_object()) return Refused("-2");
    // Events are appended without a check for duplicates, so sending the same list twice stores it
    // twice.
    for (const auto& [key, value] : events.items())
        if (std::optional<Row> row = RowOf(value)) user.adEvents.push_back(std::move(*row));
    return Reply(Json{{"rc", "1"}});
}

}  // namespace vesko::test
