// The clinic edition's share download on the application's server.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/AppServer.h"

namespace vesko::test {

namespace {

// Empty parts are dropped, so "A,,B," gives A and B. Spaces stay part of an id.
std::vector<std::string> SplitIds(const std::string& a_list) {
    std::vector<std::string> ids;
    std::stringstream in(a_list);
    for (std::string id; std::getline(in, id, ',');)
        if (!id.empty()) ids.push_back(id);
    return ids;
}

// Local time as a fixed-width text of 19 characters, which is what lets stamps be compared as
// strings.
std::string StampOf(std::time_t a_time) {
    std::tm local{};
    localtime_r(&a_time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Anything but a string member of an object reads as empty text; this covers the discarded value
// left when data_7 does not parse.
std::string TextMember(const nlohmann::json& a_object, const char* a_name) {
    if (!a_object.is_object()) return "";
    const auto it = a_object.find(a_name);
    return it != a_object.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

// Turns an uploaded report into the row that clinics download. It takes no lock itself:
// StoreUploaded calls it with m_lock already held, and a new caller has to do the same.
void AppServer::ShareReport(const Row& a_report) {
    auto member = [&a_report](const char* a_name) {
        const auto it = a_report.find(a_name);
        return it == a_report.end() ? std::string() : it->second;
    };
    const std::string reportId = member("_id");
    // A report keeps its first share id, so uploading it again updates its one row instead of
    // adding a second.
    auto known = m_shareOfReport.find(reportId);
    if (known == m_shareOfReport.end())
        known = m_shareOfReport.emplace(reportId, std::to_string(m_nNextShareId++)).first;
    const std::string& shareId = known->second;
    // Clinics are added here but not removed. After uploads with data_5 "A,B" and then "B,C" the
    // audience is A, B and C while hpids says "B,C", so A still receives the row and can see that
    // it is no longer named.
    std::vector<std::string>& audience = m_shareAudience[shareId];
    for (const std::string& id : SplitIds(member("data_5")))
        if (std::find(audience.begin(), audience.end(), id) == audience.end()) audience.push_back(id);

    // The server's clock, one second past the last change at least.
    std::time_t now = std::time(nullptr);
    std::string stamp = StampOf(now);
    while (stamp <= m_strLastShareStamp) stamp = StampOf(++now);
    // HospitalShareReply sends only stamps later than date_from, so two changes must not share
    // one. Two uploads at 10:00:00 get 10:00:00 and 10:00:01; with equal stamps, a client asking
    // from the first would miss the second.
    m_strLastShareStamp = stamp;

    const nlohmann::json child = nlohmann::json::parse(member("data_7"), nullptr, false);
    // Dumped to text below, so share_data is JSON inside a JSON string and the receiver has to
    // parse it separately.
    const nlohmann::ordered_json shareData{{"baby_photo_url", TextMember(child, "baby_photo_url")},
                                           {"start_date", member("data_1")},
                                           {"end_date", member("data_2")},
                                           {"report_title", member("data_3")},
                                           {"json_data_url", member("data_4")}};
    Row row{{"_id", shareId},
            {"hpids", member("data_5")},
            {"baby_id", member("baby_id")},
            {"baby_name", TextMember(child, "name")},
            {"baby_birthday", TextMember(child, "birthday")},
            {"data_id", reportId},
            {"update_date", stamp},
            {"share_data", shareData.dump()}};
    // A known share is overwritten where it stands, which keeps the list order and one row per id.
    for (Row& stored : m_hospitalShares) {
        const auto storedId = stored.find("_id");
        if (storedId != stored.end() && storedId->second == shareId) {
            stored = std::move(row);
            return;
        }
    }
    m_hospitalShares.push_back(std::move(row));
}

std::vector<AppServer::Row> AppServer::HospitalShares() const {
    std::lock_guard guard(m_lock);
    return m_hospitalShares;
}

// Replaces the row with the same "_id", or appends; a row without "_id" is appended each time. No
// audience is recorded for it, so HospitalShareReply does not limit it to certain clinics.
void AppServer::AddHospitalShare(Row a_row) {
    std::lock_guard guard(m_lock);
    const auto id = a_row.find("_id");
    if (id != a_row.end()) {
        for (Row& stored : m_hospitalShares) {
            const auto storedId = stored.find("_id");
            if (storedId != stored.end() && storedId->second == id->second) {
                stored = std::move(a_row);
                return;
            }
        }
    }
    m_hospitalShares.push_back(std::move(a_row));
}

ScriptedReply AppServer::HospitalShareReply(const ApiCall& a_call) const {
    const std::string from = a_call.Field("date_from").value_or("");
    const std::string clinic = a_call.Field("user_id").value_or("");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Row& row : m_hospitalShares) {
        const auto id = row.find("_id");
        const auto audience = id == row.end() ? m_shareAudience.end() : m_shareAudience.find(id->second);
        // A row derived from a report goes to its clinics, past and present; a row added as it is, to all.
        if (audience != m_shareAudience.end() &&
            std::find(audience->second.begin(), audience->second.end(), clinic) == audience->second.end())
            continue;
        // A row without a stamp is sent only when the request gives no date_from.
        const auto stamp = row.find("update_date");
        // The stamps are "yyyy-MM-dd HH:mm:ss", so their texts sort as their times.
        if (!from.empty() && (stamp == row.end() || stamp->second <= from)) continue;
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        for (const auto& [name, value] : row) item[name] = value;
        list.push_back(std::move(item));
    }
    const nlohmann::ordered_json reply{
        {"rc", "1"}, {"data_cnt", std::to_string(list.size())}, {"data_list", list}};
    return ScriptedReply{.body = "<response>" + reply.dump() + "</response>"};
}

}  // namespace vesko::test
