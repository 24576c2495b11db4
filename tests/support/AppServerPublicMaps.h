#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/AppServer.h"

namespace vesko::test {

// The public air-quality service as the loopback server plays it: the stations inside the asked bounds
// ("latlng" = south-west latitude, longitude, north-east latitude, longitude) and the feed of the station at
// the asked position ("geo:lat;lon"), each only with the right token (the AppServer's check). Rows may change
// while the server runs.
class AirQualityFake {
public:
    struct Station {
        std::string uid;  // empty: sent without one
        double lat = 0;
        double lon = 0;
        std::string aqi;
        bool withPosition = true;
    };
    struct Feed {
        double lat = 0;
        double lon = 0;
        std::string body;  // the whole reply
    };

    AirQualityFake();
    void Install(AppServer& a_server);
    void SetStations(std::vector<Station> a_stations);
    void AddFeed(Feed a_feed);
    // Station replies made from now on wait for the loopback server's Release.
    void HoldStations(bool a_bHold);
    // A feed reply with the readings and the city name.
    static std::string FeedBody(const std::string& a_strPm10, const std::string& a_strPm25,
                                const std::string& a_strCity);

private:
    struct State {
        std::mutex lock;
        std::vector<Station> stations;
        std::vector<Feed> feeds;
        bool hold = false;
    };
    std::shared_ptr<State> m_state;
};

// The public mask-stock service as the loopback server plays it: the stores within `m` metres of (`lat`,
// `lng`), or, on demand, a refusal with no stores and an `error` text. Stores are JSON objects as the service
// sends them (`lat` and `lng` numbers); they may change while the server runs.
class MaskStockFake {
public:
    MaskStockFake();
    void Install(AppServer& a_server);
    void SetStores(std::vector<std::string> a_storesJson);
    // A non-empty text: every later reply is the refusal with it.
    void SetError(std::string a_strError);
    // A store object; a_strStockAt "null" sends a JSON null.
    static std::string Store(const std::string& a_strCode, const std::string& a_strName, double a_dLat,
                             double a_dLng, const std::string& a_strRemain,
                             const std::string& a_strType = "01", const std::string& a_strAddr = "서울 중구",
                             const std::string& a_strStockAt = "2020/03/10 09:30:00");

private:
    struct State {
        std::mutex lock;
        std::vector<std::string> stores;
        std::string error;
    };
    std::shared_ptr<State> m_state;
};

}  // namespace vesko::test
