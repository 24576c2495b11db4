/*
 * Answers two facility map queries from rows held in memory. Install hands the server a handler
 * that calls Serve; Serve first uses up a pending failure, and otherwise reads position, page and
 * options, picks rows under m_lock as pairs of distance and row, sorts them and cuts out one page.
 * The two fakes share the helpers for reading, measuring and comparing rows but keep separate rows
 * and failure counts. NumberedRows builds rows with the member names that Serve filters and sorts
 * by, and they take effect once passed to SetRows.
 */
#include "tests/support/AppServerHospitals.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>

namespace vesko::test {

namespace {

// The point from which both NumberedRows functions step north; a request from here meets their
// rows in index order.
constexpr double kDefaultLat = 37.529808;
constexpr double kDefaultLng = 126.96474;

std::string Member(const AppServer::Row& a_row, const std::string& a_key) {
    auto it = a_row.find(a_key);
    return it == a_row.end() ? "" : it->second;
}

// The whole text must be a number, otherwise the result is 0: "3" gives 3, "3km" gives 0. Missing
// request fields and row members therefore count as 0 and do not throw.
double Number(const std::string& a_text) {
    try {
        size_t used = 0;
        const double value = std::stod(a_text, &used);
        return used == a_text.size() ? value : 0;
    } catch (...) {
        return 0;
    }
}

// Great-circle metres; the fake orders rows, it does not check the client's figures.
double Metres(double a_lat1, double a_lng1, double a_lat2, double a_lng2) {
    constexpr double kRad = 3.141592653589793 / 180;
    const double dLat = (a_lat2 - a_lat1) * kRad, dLng = (a_lng2 - a_lng1) * kRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a_lat1 * kRad) *
                                                                   std::cos(a_lat2 * kRad) *
                                                                   std::sin(dLng / 2) * std::sin(dLng / 2);
    // The haversine formula on a sphere of radius 6371000 m. A difference of 0.0009 degrees in
    // latitude alone comes to about 100.1 m.
    return 2 * 6371000 * std::asin(std::sqrt(h));
}

// All keys of the group have to hold. A group that is no object, or has no keys, lets each row
// pass.
bool Matches(const AppServer::Row& a_row, const nlohmann::json& a_group) {
    if (!a_group.is_object()) return true;
    for (const auto& [key, value] : a_group.items()) {
        const std::string wanted = value.is_string() ? value.get<std::string>() : value.dump();
        // Tel is a threshold and not an equality: asking for 2 accepts a row with flagTel 3.
        if (key == "Tel") {
            if (Number(Member(a_row, "flagTel")) < Number(wanted)) return false;
        } else if (Member(a_row, "flag" + key) != wanted) {
            return false;
        }
    }
    return true;
}

// One key is enough here, the opposite of Matches, so an empty set of flags accepts no row.
bool AnyOf(const AppServer::Row& a_row, const nlohmann::json& a_flags) {
    for (const auto& [key, value] : a_flags.items()) {
        const std::string wanted = value.is_string() ? value.get<std::string>() : value.dump();
        if (key == "Tel" ? Number(Member(a_row, "flagTel")) >= Number(wanted)
                         : Member(a_row, "flag" + key) == wanted)
            return true;
    }
    return false;
}

}  // namespace

void HospitalFake::SetRows(std::vector<Row> a_rows) {
    std::lock_guard guard(m_lock);
    m_rows = std::move(a_rows);
}

// The handler keeps a plain pointer to this fake, so the fake has to outlive the server's use of
// it.
void HospitalFake::Install(AppServer& a_server) {
    a_server.Override("GetHospitalMapWithPosCorona19_V2",
                      AppServer::ApiHandler([this](const ApiCall& a_call) { return Serve(a_call); }));
}

ScriptedReply HospitalFake::Serve(const ApiCall& a_call) {
    // Checked before the request is read. The failure is an rc 0 in a normal HTTP 200 reply, not a
    // transport error; after FailNext(2) the third request is served from the rows.
    if (m_nFailures > 0) {
        --m_nFailures;
        return ScriptedReply{200, R"(<response>{"rc":"0"}</response>)"};
    }
    const double lat = Number(a_call.Field("lat").value_or(""));
    const double lng = Number(a_call.Field("lng").value_or(""));
    const int page = static_cast<int>(Number(a_call.Field("page").value_or("0")));
    const nlohmann::json options =
        nlohmann::json::parse(a_call.Field("options").value_or("{}"), nullptr, false);
    const nlohmann::json none = nlohmann::json::object();
    // Both branches are const objects that live to the end of the function, so this refers to one
    // of them without a copy.
    const nlohmann::json& groups =
        options.is_object() && options.contains("flagGroups") ? options["flagGroups"] : none;

    std::vector<std::pair<double, Row>> chosen;
    {
        // The lock covers only the selection. Rows are copied into chosen, so sorting and writing
        // the reply need no lock and SetRows may replace the rows meanwhile.
        std::lock_guard guard(m_lock);
        std::set<std::string> hpids;
        const bool byHpid = options.is_object() && options.contains("hpids");
        if (byHpid) {
            std::stringstream list(options["hpids"].get<std::string>());
            for (std::string id; std::getline(list, id, ',');) hpids.insert(id);
        }
        for (const Row& row : m_rows) {
            // The named ids narrow the set first; the flag groups still apply to what is left.
            if (byHpid && !hpids.count(Member(row, "hpid"))) continue;
            if (groups.is_object() && (!Matches(row, groups.value("flags01", none)) ||
                                       !Matches(row, groups.value("flags02", none))))
                continue;
            const double metres =
                Metres(lat, lng, Number(Member(row, "wgs84Lat")), Number(Member(row, "wgs84Lon")));
            if (page < 0) {
                // The distance is a text in kilometres: "1.5" keeps rows up to 1500 m. Without it
                // the limit is 0.
                const double km = Number(options.value("distance", std::string("0")));
                if (metres > km * 1000 || !AnyOf(row, options.value("flags", none))) continue;
            }
            chosen.emplace_back(metres, row);
        }
    }
    const bool byName = options.is_object() && options.value("sort", std::string()) == "dutyName";
    // Stable, so rows at equal distance or with equal names stay in fixture order and pages do not
    // shift between requests. Names compare by bytes.
    std::stable_sort(chosen.begin(), chosen.end(), [byName](const auto& a, const auto& b) {
        return byName ? Member(a.second, "dutyName") < Member(b.second, "dutyName") : a.first < b.first;
    });
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    // With 120 rows, page 1 covers 50 to 99 and page 2 covers 100 to 119. Page 3 starts at 150,
    // past the end of 120, so the loop does not run and the reply is rc 1 with empty data.
    const size_t from = page < 0 ? 0 : static_cast<size_t>(page) * kPageRows;
    const size_t to = page < 0 ? chosen.size() : std::min(chosen.size(), from + kPageRows);
    for (size_t i = from; i < to; ++i) {
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (const auto& [key, value] : chosen[i].second) row[key] = value;
        data.push_back(std::move(row));
    }
    nlohmann::ordered_json reply = {{"rc", "1"}, {"data", std::move(data)}};
    return ScriptedReply{200, "<response>" + reply.dump() + "</response>"};
}

std::vector<HospitalFake::Row> HospitalFake::NumberedRows(int a_n) {
    std::vector<Row> rows;
    for (int i = 0; i < a_n; ++i) {
        // The zero padding makes names sort like their numbers up to 9999, so both sort orders
        // give the same sequence from the default position.
        rows.push_back({{"hpid", fmt::format("H{:04}", i)},
                        {"dutyName", fmt::format("병원 {:04}", i)},
                        {"dutyAddr", fmt::format("서울시 용산구 {}", i)},
                        {"wgs84Lat", fmt::format("{:.6f}", kDefaultLat + 0.0009 * (i + 1))},
                        {"wgs84Lon", fmt::format("{:.6f}", kDefaultLng)},
                        {"flagTel", "3"},
                        {"flagDep", "Y"},
                        {"flagRel", "Y"}});
    }
    return rows;
}

}  // namespace vesko::test

namespace vesko::test {

void RespHospitalFake::SetRows(std::vector<Row> a_rows) {
    std::lock_guard guard(m_lock);
    m_rows = std::move(a_rows);
}

void RespHospitalFake::Install(AppServer& a_server) {
    a_server.Override(kFunction,
                      AppServer::ApiHandler([this](const ApiCall& a_call) { return Serve(a_call); }));
}

// Same course as HospitalFake::Serve, but without flags or named ids, and with the members
// "latitude", "longitude" and "name".
ScriptedReply RespHospitalFake::Serve(const ApiCall& a_call) {
    if (m_nFailures > 0) {
        --m_nFailures;
        return ScriptedReply{200, R"(<response>{"rc":"0"}</response>)"};
    }
    const double lat = Number(a_call.Field("lat").value_or(""));
    const double lng = Number(a_call.Field("lng").value_or(""));
    const int page = static_cast<int>(Number(a_call.Field("page").value_or("0")));
    nlohmann::json options = nlohmann::json::parse(a_call.Field("options").value_or("{}"), nullptr, false);
    // Options that do not parse or are no object become an empty object, because value() throws on
    // other types; defaults then apply.
    if (!options.is_object()) options = nlohmann::json::object();
    std::vector<std::pair<double, Row>> chosen;
    {
        std::lock_guard guard(m_lock);
        for (const Row& row : m_rows) {
            const double metres =
                Metres(lat, lng, Number(Member(row, "latitude")), Number(Member(row, "longitude")));
            // Only a negative page is limited by distance; numbered pages run over all rows.
            if (page < 0 && metres > Number(options.value("distance", std::string("0"))) * 1000) continue;
            chosen.emplace_back(metres, row);
        }
    }
    const bool byName = options.value("sort", std::string()) == "name";
    std::stable_sort(chosen.begin(), chosen.end(), [byName](const auto& a, const auto& b) {
        return byName ? Member(a.second, "name") < Member(b.second, "name") : a.first < b.first;
    });
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    const size_t from = page < 0 ? 0 : static_cast<size_t>(page) * kPageRows;
    const size_t to = page < 0 ? chosen.size() : std::min(chosen.size(), from + kPageRows);
    for (size_t i = from; i < to; ++i) {
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (const auto& [key, value] : chosen[i].second) row[key] = value;
        data.push_back(std::move(row));
    }
    nlohmann::ordered_json reply = {{"rc", "1"}, {"data", std::move(data)}};
    return ScriptedReply{200, "<response>" + reply.dump() + "</response>"};
}

std::vector<RespHospitalFake::Row> RespHospitalFake::NumberedRows(int a_n, int a_nStepMetres) {
    std::vector<Row> rows;
    for (int i = 0; i < a_n; ++i) {
        Row row = {{"id", fmt::format("R{:04}", i)},
                   {"name", fmt::format("호흡기 클리닉 {:04}", i)},
                   {"address", fmt::format("서울시 용산구 한강대로 {}", i + 1)},
                   {"latitude", fmt::format("{:.6f}", kDefaultLat + 0.000009 * a_nStepMetres * (i + 1))},
                   {"longitude", fmt::format("{:.6f}", kDefaultLng)},
                   {"phone", fmt::format("02-700-{:04}", i)}};
        // day1 to day5 share the same hours, day6 closes earlier, and day7 is left out.
        for (int day = 1; day <= 5; ++day) row["day" + std::to_string(day)] = "09:00~18:00";
        row["day6"] = "09:00~13:00";
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vesko::test
