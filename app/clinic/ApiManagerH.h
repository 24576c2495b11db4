#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/logs/StatisticsQueue.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/net/HApiManager.h"
#include "platform/engine/Task.h"

namespace vesko {

// The clinic edition's server client: the launch call and the statistics on the server's node interface
// ("API_NODE_URL", plain JSON), the clinic sign-in, automatic sign-in and shared-report download on
// "API_URL" (encrypted). It works on the clinic model (AppDataH), except that the launch's app values go to
// the parents' model. Callbacks may run before the call returns (offline). Main thread only.
class ApiManagerH : public HApiManager {
public:
    using StringCallback = std::function<void(std::string)>;
    // The parsed reply (none for an empty reply), the reply text, nothing.
    using LaunchCallback = std::function<void(std::optional<HKeyValueData>, std::string, std::any)>;

    static constexpr float kTimeoutSeconds = 10;

    static ApiManagerH& current();

    // Sent as pt by the sign-in and the download.
    const std::string DeviceType = "100";
    // Statistics reports since the last upload decision.
    int m_nAddedStatisticCount = 5;

    void Init(LaunchCallback a_cb);
    // The launch flags (their settings rewritten before sending); a reply with "appData" fills the parents'
    // app values and is stored as "LATEST_RESPONSE_APPLAUNCH".
    void AppLaunch(LaunchCallback a_cb);
    // The clinic sign-in; a_cb gets the reply's JSON text for every rc, "" at once for an empty id or
    // password, and nothing for an empty reply or when a clinic is signed in by the time it comes.
    void Login(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted, StringCallback a_cb);
    // The stored credential, or a password carried in the cache's "Tmp"."pass" (used once); else
    // "<response>{"rc":"-1"}</response>".
    void TryAutoLogin(StringCallback a_cb);
    // The shares changed since a_dtFrom (all for DateTime::MinValue()).
    engine::Task<std::string> GetHospitalShareAsync(DateTime a_dtFrom, bool a_bFirstSync);

    // Usage statistics in the clinic database, uploaded to "app/stats/multiple" while the clinic's app value
    // "USE_REPORT_STATS" is "Y"; a batch is accepted on a "result" of "1" or "true" in any case.
    void ReportStatistics(std::string a_strName, std::string a_strCategory, int a_nAmount);
    engine::Task<void> ReportStatisticsAsync(std::string a_strName, std::string a_strCategory, int a_nAmount);
    engine::Task<void> SyncStatisticsDataAsync();
    static bool IsStatisticsAccepted(const std::string& a_strReply);

    // Forgets the statistics queue and puts the counter back to 5.
    void ResetForTests();

private:
    ApiManagerH() = default;
    void OnLoginResponse(const std::string& a_strID, const std::string& a_strReply,
                         const StringCallback& a_cb);
    engine::Task<void> LoginAsync(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted,
                                  StringCallback a_cb);
    void AddTail(Dictionary& a_fields) const;
    StatisticsQueue& statistics();

    std::unique_ptr<StatisticsQueue> m_statistics;
};

}  // namespace vesko
