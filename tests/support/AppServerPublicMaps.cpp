/*
 * Stands in for three public map services: air quality stations in a rectangle, the air quality
 * feed of one position, and mask stock around a point. Each fake keeps its data in a shared State;
 * Install registers handlers that hold that State and read it under its lock for each request, so
 * the setters can change the answers before or after Install. FeedBody and Store build the JSON
 * texts that a Feed and SetStores take.
 */
#include "tests/support/AppServerPublicMaps.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "framework/core/resources/HUtil.h"

namespace vesko::test {

namespace {

// These services answer bare JSON with its own content type, without the <response> wrapper of the
// application's server.
ScriptedReply Json(std::string a_body) {
    ScriptedReply reply;
    reply.body = std::move(a_body);
    reply.contentType = "application/json";
    return reply;
}

// A part that is no number counts as 0 but still counts as a part, so callers check the size. A
// separator at the very end adds no part.
std::vector<double> Numbers(const std::string& a_text, char a_sep) {
    std::vector<double> out;
    std::stringstream in(a_text);
    for (std::string part; std::getline(in, part, a_sep);) out.push_back(std::strtod(part.c_str(), nullptr));
    return out;
}

}  // namespace

AirQualityFake::AirQualityFake() : m_state(std::make_shared<State>()) {}

void AirQualityFake::Install(AppServer& a_server) {
    // The handlers copy the pointer and not this, so the State lives on in the server even after
    // the fake is gone.
    std::shared_ptr<State> state = m_state;
    a_server.OverridePublic(AppServer::PublicService::DustMap, [state](const RecordedRequest& a_r) {
        // The order is lower latitude, lower longitude, upper latitude, upper longitude. Stations
        // on the edge are included, and any count but four gives an error reply.
        const std::vector<double> b = Numbers(a_r.Query("latlng").value_or(""), ',');
        if (b.size() != 4) return Json(R"({"status":"error","data":"bad bounds"})");
        nlohmann::json data = nlohmann::json::array();
        std::lock_guard guard(state->lock);
        for (const Station& s : state->stations) {
            if (s.lat < b[0] || s.lat > b[2] || s.lon < b[1] || s.lon > b[3]) continue;
            nlohmann::json row;
            if (!s.uid.empty()) row["uid"] = std::atoi(s.uid.c_str());
            // Leaves the position out of the row only; the station was still chosen by it above.
            if (s.withPosition) {
                row["lat"] = s.lat;
                row["lon"] = s.lon;
            }
            row["aqi"] = s.aqi;
            data.push_back(std::move(row));
        }
        ScriptedReply reply = Json(nlohmann::json{{"status", "ok"}, {"data", data}}.dump());
        // Read under the same lock as the stations, so HoldStations affects replies built after it
        // and not earlier ones.
        reply.hold = state->hold;
        return reply;
    });
    a_server.OverridePublic(AppServer::PublicService::DustInfo, [state](const RecordedRequest& a_r) {
        const std::string prefix = "/air/feed/geo:";
        // The position follows the prefix in the path, as in "/air/feed/geo:37.5;127.0/". The min
        // keeps substr from throwing on a shorter path, which then yields no numbers and ends in
        // the error reply.
        std::string at = a_r.path.substr(std::min(a_r.path.size(), prefix.size()));
        if (!at.empty() && at.back() == '/') at.pop_back();
        const std::vector<double> p = Numbers(at, ';');
        std::lock_guard guard(state->lock);
        // Both coordinates must be within 0.0001 degrees: 37.50005 finds a feed at 37.5, 37.5002
        // does not. The first match wins, so a feed added later for the same position stays
        // hidden.
        for (const Feed& f : state->feeds)
            if (p.size() == 2 && std::fabs(p[0] - f.lat) < 1e-4 && std::fabs(p[1] - f.lon) < 1e-4)
                return Json(f.body);
        return Json(R"({"status":"error","data":"Unknown station"})");
    });
}

void AirQualityFake::SetStations(std::vector<Station> a_stations) {
    std::lock_guard guard(m_state->lock);
    m_state->stations = std::move(a_stations);
}

void AirQualityFake::HoldStations(bool a_bHold) {
    std::lock_guard guard(m_state->lock);
    m_state->hold = a_bHold;
}

void AirQualityFake::AddFeed(Feed a_feed) {
    std::lock_guard guard(m_state->lock);
    m_state->feeds.push_back(std::move(a_feed));
}

// The values are sent as integers: "42.7" becomes 42, and text without a leading number becomes 0.
std::string AirQualityFake::FeedBody(const std::string& a_strPm10, const std::string& a_strPm25,
                                     const std::string& a_strCity) {
    return nlohmann::json{{"status", "ok"},
                          {"data",
                           {{"iaqi",
                             {{"pm10", {{"v", std::atoi(a_strPm10.c_str())}}},
                              {"pm25", {{"v", std::atoi(a_strPm25.c_str())}}}}},
                            {"city", {{"name", a_strCity}}}}}}
        .dump();
}

MaskStockFake::MaskStockFake() : m_state(std::make_shared<State>()) {}

void MaskStockFake::Install(AppServer& a_server) {
    std::shared_ptr<State> state = m_state;
    a_server.OverridePublic(AppServer::PublicService::MaskStock, [state](const RecordedRequest& a_r) {
        const double lat = std::strtod(a_r.Query("lat").value_or("").c_str(), nullptr);
        const double lng = std::strtod(a_r.Query("lng").value_or("").c_str(), nullptr);
        const double m = std::strtod(a_r.Query("m").value_or("").c_str(), nullptr);
        std::lock_guard guard(state->lock);
        // A set error takes precedence over the stores, which stay in the State and are served
        // again once the error is cleared.
        if (!state->error.empty())
            return Json(
                nlohmann::json{{"count", 0}, {"stores", nlohmann::json::array()}, {"error", state->error}}
                    .dump());
        nlohmann::json stores = nlohmann::json::array();
        for (const std::string& text : state->stores) {
            // Each store has to be valid JSON, since this parse throws on bad text.
            nlohmann::json store = nlohmann::json::parse(text);
            const double slat = store.value("lat", 0.0), slng = store.value("lng", 0.0);
            // A store without "lat" skips the distance test and is sent for any position.
            if (store.contains("lat") && HUtil::distance(lat, lng, slat, slng) > m) continue;
            stores.push_back(std::move(store));
        }
        return Json(nlohmann::json{{"count", stores.size()}, {"stores", stores}}.dump());
    });
}

void MaskStockFake::SetStores(std::vector<std::string> a_storesJson) {
    std::lock_guard guard(m_state->lock);
    m_state->stores = std::move(a_storesJson);
}

void MaskStockFake::SetError(std::string a_strError) {
    std::lock_guard guard(m_state->lock);
    m_state->error = std::move(a_strError);
}

std::string MaskStockFake::Store(const std::string& a_strCode, const std::string& a_strName, double a_dLat,
                                 double a_dLng, const std::string& a_strRemain, const std::string& a_strType,
                                 const std::string& a_strAddr, const std::string& a_strStockAt) {
    nlohmann::json store{{"code", a_strCode},         {"name", a_strName}, {"addr", a_strAddr},
                         {"type", a_strType},         {"lat", a_dLat},     {"lng", a_dLng},
                         {"remain_stat", a_strRemain}};
    // The text "null" stands for a JSON null; other texts are sent as strings.
    store["stock_at"] = a_strStockAt == "null" ? nlohmann::json(nullptr) : nlohmann::json(a_strStockAt);
    return store.dump();
}

}  // namespace vesko::test
