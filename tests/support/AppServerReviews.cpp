/*
 * Answers the review board's calls from rows held in memory, so what one call writes the next one
 * reads. Install ties call names to handlers; each call handler takes m_lock for its whole run,
 * resolves the session where it writes, reads the call's JSON fields through the tolerant helpers
 * above the class code, and wraps its answer in a response element. Setters take the same lock, so
 * rows, sessions and page size can change between calls. SessionUser and Find take no lock and
 * rely on the caller holding it.
 */
#include "tests/support/AppServerReviews.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HString.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {

namespace {

using Json = nlohmann::ordered_json;

ScriptedReply Body(const Json& a_json) {
    return ScriptedReply{.body = "<response>" + a_json.dump() + "</response>"};
}
ScriptedReply Refused() { return Body(Json{{"rc", "-1"}}); }

// Each value goes out as a JSON string, numbers included, since a row holds only texts.
Json Object(const AppServer::Row& a_row) {
    Json item = Json::object();
    for (const auto& [key, value] : a_row) item[key] = value;
    return item;
}

std::string Member(const AppServer::Row& a_row, const std::string& a_key) {
    const auto it = a_row.find(a_key);
    return it == a_row.end() ? "" : it->second;
}

// The comma-separated texts of an options member.
std::set<std::string> Values(const Json& a_options, const char* a_szKey) {
    std::set<std::string> out;
    if (!a_options.contains(a_szKey) || !a_options[a_szKey].is_string()) return out;
    std::stringstream in(a_options[a_szKey].get<std::string>());
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.insert(part);
    return out;
}

// An absent field or malformed text becomes an empty object instead of an exception. Valid JSON of
// another kind, such as an array, passes through unchanged, so callers can't assume an object.
Json Parsed(const std::optional<std::string>& a_text) {
    Json json = Json::parse(a_text.value_or(""), nullptr, false);
    return json.is_discarded() ? Json::object() : json;
}

// Strings come back without quotes and other values as their JSON text, so a review_id sent as
// 5000 or as "5000" finds the same row.
std::string Text(const Json& a_json, const char* a_szKey) {
    if (!a_json.is_object() || !a_json.contains(a_szKey)) return "";
    const Json& v = a_json[a_szKey];
    return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

void ReviewFake::SetPageMax(int a_n) {
    std::lock_guard lock(m_lock);
    m_nPageMax = a_n;
}

void ReviewFake::SetRows(std::vector<Row> a_rows) {
    std::lock_guard lock(m_lock);
    m_rows = std::move(a_rows);
}

// The ids are looked up when Best answers, so they may be set before the rows exist.
void ReviewFake::SetBest(std::vector<std::string> a_ids) {
    std::lock_guard lock(m_lock);
    m_best = std::move(a_ids);
}

// A second call with the same uid replaces its ssk and user number. The number must not be 0,
// which SessionUser returns for no session.
void ReviewFake::AddSession(const std::string& a_strUid, const std::string& a_strSsk, int a_nUserNo) {
    std::lock_guard lock(m_lock);
    m_sessions[a_strUid] = {a_strSsk, a_nUserNo};
}

std::vector<ReviewFake::Row> ReviewFake::Rows() const {
    std::lock_guard lock(m_lock);
    return m_rows;
}

std::string ReviewFake::PhotoUrl(AppServer& a_server, const std::string& a_strName) {
    return a_server.loopback().Url(std::string(kPhotoPath) + a_strName);
}

std::vector<ReviewFake::Row> ReviewFake::NumberedRows(int a_n, const std::string& a_strNow) {
    std::vector<Row> rows;
    // A time that can't be parsed falls back to the same moment as the default argument.
    const DateTime now = HString::TryParseDateTime(a_strNow).value_or(DateTime(2026, 12, 18, 9, 30, 0));
    for (int i = 1; i <= a_n; ++i) {
        const std::string when = HString::ToDateTimeToA(now.AddHours(-(i - 1)));
        // Ages cycle through nine decades: row 1 is 5, row 9 is 85 and row 10 is 5 again. Pain
        // runs from 0 to 4 in the same way.
        rows.push_back({{"_id", std::to_string(i)},
                        {"user_sn", std::to_string(500 + i)},
                        {"name", "Kim" + std::to_string(i)},
                        {"age", std::to_string(5 + 10 * ((i - 1) % 9))},
                        {"vaccine_id", std::to_string((i - 1) % 4 + 1)},
                        {"reg_time", when},
                        {"pain", std::to_string((i - 1) % 5)},
                        {"memo", "Review " + std::to_string(i) + ": a sore arm for a day, then fine."},
                        {"url_baby_photo", ""},
                        {"like_cnt", "0"},
                        {"like_data", "[]"},
                        {"photo_data", ""}});
    }
    return rows;
}

std::string ReviewFake::Reply(const std::vector<Row>& a_rows,
                              const std::map<std::string, std::string>& a_members) {
    // Starting from an explicit array makes an empty board send [] and not null.
    Json rows = Json::array();
    for (const Row& row : a_rows) rows.push_back(Object(row));
    Json reply{{"rc", "1"}, {"data", std::move(rows)}};
    // The further members are set last, so one named "rc" or "data" replaces the standard value.
    for (const auto& [key, value] : a_members) reply[key] = value;
    return "<response>" + reply.dump() + "</response>";
}

// The handlers capture this object by pointer, so it must outlive their use by the server.
void ReviewFake::Install(AppServer& a_server) {
    a_server.Override("GetVaccineReviewList_V2", [this](const ApiCall& a_c) { return List(a_c); });
    a_server.Override("GetVaccineBestReviewList_V2", [this](const ApiCall&) { return Best(); });
    a_server.Override("WriteVaccineReview_V2", [this](const ApiCall& a_c) { return Write(a_c); });
    a_server.Override("DeleteVaccineReview_V2", [this](const ApiCall& a_c) { return Delete(a_c); });
    a_server.Override("LikeVaccineReview_V2", [this](const ApiCall& a_c) { return Like(a_c, true); });
    a_server.Override("UnlikeVaccineReview_V2", [this](const ApiCall& a_c) { return Like(a_c, false); });
    a_server.loopback().HandlePrefix(kPhotoPath, [this](const RecordedRequest& a_r) { return Picture(a_r); });
}

// The lock covers only the look-up in m_held, not the file read. The name is what follows the
// prefix: "/review-photos/thumb_a.png" gives "thumb_a.png". The allowed characters include no
// slash and ".." is refused, which keeps the path inside the fixture folder. A 404 goes out
// without waiting, even for a held name.
ScriptedReply ReviewFake::Picture(const RecordedRequest& a_request) {
    const std::string name = a_request.path.substr(std::string_view(kPhotoPath).size());
    bool hold = false;
    {
        std::lock_guard lock(m_lock);
        hold = m_held.count(name) > 0;
    }
    // Only plain names of the fixture folder.
    if (name.empty() ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.") != std::string::npos ||
        name.find("..") != std::string::npos)
        return ScriptedReply{.status = 404};
    std::ifstream in(TestEngine::SourceFolder() / "tests" / "fixtures" / "review_photos" / name,
                     std::ios::binary);
    if (!in) return ScriptedReply{.status = 404};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ScriptedReply{.body = std::move(bytes), .contentType = "image/png", .hold = hold};
}

void ReviewFake::HoldPicture(const std::string& a_strName) {
    std::lock_guard lock(m_lock);
    m_held.insert(a_strName);
}

// The pointer goes into m_rows, so it holds only while the lock is kept and no row is inserted or
// erased.
ReviewFake::Row* ReviewFake::Find(const std::string& a_strID) {
    for (Row& row : m_rows)
        if (Member(row, "_id") == a_strID) return &row;
    return nullptr;
}

// An unknown uid and a wrong ssk both give 0, which the writing handlers turn into a refusal.
int ReviewFake::SessionUser(const ApiCall& a_call) const {
    const auto it = m_sessions.find(a_call.Field("uid").value_or(""));
    if (it == m_sessions.end() || it->second.first != a_call.Field("ssk").value_or("")) return 0;
    return it->second.second;
}

ScriptedReply ReviewFake::List(const ApiCall& a_call) {
    std::lock_guard lock(m_lock);
    const Json options = Parsed(a_call.Field("options"));
    const std::set<std::string> ages = Values(options, "ages");
    const std::set<std::string> vaccines = Values(options, "vaccines");
    const std::string author = Text(options, "user_sn");
    std::vector<Row> matching;
    for (const Row& row : m_rows) {
        const int age = std::atoi(Member(row, "age").c_str());
        // Integer division cuts the age to its decade: 37 becomes "30" and 5 becomes "0".
        if (!ages.empty() && !ages.count(std::to_string(age / 10 * 10))) continue;
        if (!vaccines.empty() && !vaccines.count(Member(row, "vaccine_id"))) continue;
        if (!author.empty() && Member(row, "user_sn") != author) continue;
        matching.push_back(row);
    }
    // A missing or non-numeric page counts as 0, and a negative one is raised to 0.
    const int page = std::max(0, std::atoi(a_call.Field("page").value_or("0").c_str()));
    // Both ends are capped at the number of matches. With 23 matches and 10 a page, page 2 covers
    // rows 20 to 22, and page 3 starts and ends at 23, giving an empty list.
    const size_t from =
        std::min(matching.size(), static_cast<size_t>(page) * static_cast<size_t>(m_nPageMax));
    const size_t to = std::min(matching.size(), from + static_cast<size_t>(m_nPageMax));
    return ScriptedReply{.body = Reply({matching.begin() + static_cast<std::ptrdiff_t>(from),
                                        matching.begin() + static_cast<std::ptrdiff_t>(to)},
                                       {{"page_max", std::to_string(m_nPageMax)}})};
}

ScriptedReply ReviewFake::Best() {
    std::lock_guard lock(m_lock);
    std::vector<Row> rows;
    // An id without a row is skipped, and a repeated id sends its row again.
    for (const std::string& id : m_best)
        if (const Row* row = Find(id)) rows.push_back(*row);
    return ScriptedReply{.body = Reply(rows)};
}

ScriptedReply ReviewFake::Write(const ApiCall& a_call) {
    std::lock_guard lock(m_lock);
    const int user = SessionUser(a_call);
    const Json data = Parsed(a_call.Field("data"));
    if (!user || !data.is_object()) return Refused();
    const std::string id = Text(data, "review_id");
    Row* row = nullptr;
    // A review_id means an edit, which needs an existing row of the session's user; without one a
    // new row is made.
    if (!id.empty()) {
        row = Find(id);
        if (!row || Member(*row, "user_sn") != std::to_string(user)) return Refused();
    } else {
        // Inserting at the front keeps the board newest first. It can also move the rows in
        // memory, so the pointer is taken only afterwards. The author comes from the session, not
        // from the sent data.
        m_rows.insert(m_rows.begin(), Row{{"_id", std::to_string(m_nNextID++)},
                                          {"user_sn", std::to_string(user)},
                                          {"like_cnt", "0"},
                                          {"like_data", "[]"}});
        row = &m_rows.front();
    }
    // Only members that were sent are copied, so an edit keeps the others. The photo is different:
    // it is set on each write, and becomes empty when none is sent.
    for (const char* key : {"vaccine_id", "vaccine_round", "age", "pain", "memo", "baby_id"})
        if (data.contains(key)) (*row)[key] = Text(data, key);
    (*row)["photo_data"] = Text(data, "photo");
    return Body(Json{{"rc", "1"}});
}

ScriptedReply ReviewFake::Delete(const ApiCall& a_call) {
    std::lock_guard lock(m_lock);
    const int user = SessionUser(a_call);
    const Json data = Parsed(a_call.Field("data"));
    // Without a session no look-up is made, so an unknown user, an unknown id and another author's
    // review all end in the same refusal.
    const Row* row = user ? Find(Text(data, "review_id")) : nullptr;
    if (!row || Member(*row, "user_sn") != std::to_string(user)) return Refused();
    // The pointer's distance from the start of the vector is the row's index, which gives the
    // iterator erase needs.
    m_rows.erase(m_rows.begin() + (row - m_rows.data()));
    return Body(Json{{"rc", "1"}});
}

ScriptedReply ReviewFake::Like(const ApiCall& a_call, bool a_bLike) {
    std::lock_guard lock(m_lock);
    const int user = SessionUser(a_call);
    const Json data = Parsed(a_call.Field("data"));
    Row* row = user ? Find(Text(data, "review_id")) : nullptr;
    if (!row) return Refused();
    // like_data is JSON kept as text inside the row. Missing or unreadable text counts as no
    // likes.
    Json likes = Json::parse(Member(*row, "like_data"), nullptr, false);
    if (!likes.is_array()) likes = Json::array();
    Json kept = Json::array();
    bool had = false;
    // The list is rebuilt without the user on an unlike. A like by user 502 on ["501"] gives
    // ["501","502"] and a count of "2"; repeating it changes nothing, as does an unlike by someone
    // not listed.
    for (const Json& liker : likes) {
        // Likers stored as numbers are compared by their text, so 502 and "502" are the same user.
        const std::string who = liker.is_string() ? liker.get<std::string>() : liker.dump();
        if (who == std::to_string(user)) {
            had = true;
            if (!a_bLike) continue;
        }
        kept.push_back(liker);
    }
    if (a_bLike && !had) kept.push_back(std::to_string(user));
    (*row)["like_data"] = kept.dump();
    (*row)["like_cnt"] = std::to_string(kept.size());
    return Body(
        Json{{"rc", "1"}, {"data", {{"like_cnt", (*row)["like_cnt"]}, {"like_data", (*row)["like_data"]}}}});
}

}  // namespace vesko::test
