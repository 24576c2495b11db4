/*
 * Answers the pharmacy map query from rows held in memory. Install registers a handler that passes
 * each request to Serve, which uses up a pending failure or else measures the rows from the
 * requested position, sorts them and returns one page, or all rows within a radius for a negative
 * page. SetRows and Serve share the rows under m_lock, and the failure count is an atomic beside
 * it. NumberedRows supplies rows with the members that Serve reads.
 */
#include "tests/support/AppServerPharmacies.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

namespace vesko::test {

namespace {

constexpr double kDefaultLat = 37.529808;
constexpr double kDefaultLng = 126.96474;

std::string Member(const AppServer::Row& a_row, const std::string& a_key) {
    auto it = a_row.find(a_key);
    return it == a_row.end() ? "" : it->second;
}

// Text that is not a number as a whole gives 0, so a missing coordinate places a row at latitude
// or longitude 0.
double Number(const std::string& a_text) {
    try {
        size_t used = 0;
        const double value = std::stod(a_text, &used);
        return used == a_text.size() ? value : 0;
    } catch (...) {
        return 0;
    }
}

double Metres(double a_lat1, double a_lng1, double a_lat2, double a_lng2) {
    constexpr double kRad = 3.141592653589793 / 180;
    const double dLat = (a_lat2 - a_lat1) * kRad, dLng = (a_lng2 - a_lng1) * kRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a_lat1 * kRad) *
                                                                   std::cos(a_lat2 * kRad) *
                                                                   std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * 6371000 * std::asin(std::sqrt(h));
}

}  // namespace

void PharmacyFake::SetRows(std::vector<Row> a_rows) {
    std::lock_guard guard(m_lock);
    m_rows = std::move(a_rows);
}

// The registered handler refers to this object, which must therefore stay alive while the server
// can still call it.
void PharmacyFake::Install(AppServer& a_server) {
    a_server.Override(kFunction,
                      AppServer::ApiHandler([this](const ApiCall& a_call) { return Serve(a_call); }));
}

ScriptedReply PharmacyFake::Serve(const ApiCall& a_call) {
    if (m_nFailures > 0) {
        --m_nFailures;
        return ScriptedReply{200, R"(<response>{"rc":"0"}</response>)"};
    }
    const double lat = Number(a_call.Field("lat").value_or(""));
    const double lng = Number(a_call.Field("lng").value_or(""));
    const int page = static_cast<int>(Number(a_call.Field("page").value_or("0")));
    const nlohmann::json options =
        nlohmann::json::parse(a_call.Field("options").value_or("{}"), nullptr, false);
    // Remembered because value() throws on anything but an object; with unreadable options the
    // radius falls back to 0 and the order to distance.
    const bool object = options.is_object();
    std::vector<std::pair<double, Row>> chosen;
    {
        // Held only while rows are copied into chosen; the rest works on the copies.
        std::lock_guard guard(m_lock);
        for (const Row& row : m_rows) {
            const double metres =
                Metres(lat, lng, Number(Member(row, "wgs84Lat")), Number(Member(row, "wgs84Lon")));
            if (page < 0) {
                const double km = Number(object ? options.value("distance", std::string("0")) : "0");
                if (metres > km * 1000) continue;
            }
            chosen.emplace_back(metres, row);
        }
    }
    const bool byName = object && options.value("sort", std::string()) == "dutyName";
    // Ties keep the fixture order, so the same request gives the same pages.
    std::stable_sort(chosen.begin(), chosen.end(), [byName](const auto& a, const auto& b) {
        return byName ? Member(a.second, "dutyName") < Member(b.second, "dutyName") : a.first < b.first;
    });
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    // Page 0 starts at row 0 and page 2 at row 100. A start past the last row gives an empty list
    // with rc 1.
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

std::vector<PharmacyFake::Row> PharmacyFake::NumberedRows(int a_n) {
    std::vector<Row> rows;
    for (int i = 0; i < a_n; ++i) {
        Row row = {{"hpid", fmt::format("P{:04}", i)},
                   {"dutyName", fmt::format("약국 {:04}", i)},
                   {"dutyAddr", fmt::format("서울시 용산구 {}", i)},
                   {"dutyTel1", fmt::format("02-700-{:04}", i)},
                   {"dutyInf", "null"},
                   {"wgs84Lat", fmt::format("{:.6f}", kDefaultLat + 0.0009 * (i + 1))},
                   {"wgs84Lon", fmt::format("{:.6f}", kDefaultLng)}};
        // Writes dutyTime1s to dutyTime5s for opening and dutyTime1c to dutyTime5c for closing.
        // Later days get no members at all.
        for (int day = 1; day <= 5; ++day) {
            row[fmt::format("dutyTime{}s", day)] = "0900";
            row[fmt::format("dutyTime{}c", day)] = "1800";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vesko::test
