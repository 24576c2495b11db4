/*
 * Builds the statistics queue on first use and forwards the report and sync calls to it. The queue
 * gets callbacks instead of values, so the database, the connection, the setting and the debug
 * flag are looked up when a callback runs, not when the queue is built.
 */
#include <memory>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Config.h"

namespace vesko {

namespace {

bool UseReportStats() {
    // A missing setting counts as off, and so does any value other than exactly "Y", such as "y".
    const HKeyValueDataNode* value = AppData::current().appValue.FindChild("USE_REPORT_STATS");
    return value && value->Value() == "Y";
}

}  // namespace

StatisticsQueue& ApiManager::statistics() {
    if (!m_statistics) {
        StatisticsQueue::Source source;
        source.database = [] { return std::shared_ptr<HDBObject>(AppData::current().dbFever); };
        source.uploadsAllowed = [] { return HUtil::IsConnectedInternet() && UseReportStats(); };
        // The callback holds a bare this, so the queue must not send once this object is gone.
        source.send = [this](std::string a_strStatData) {
            // No common fields.
            return CallServerAsync({{"f", "ReportStatistics"}, {"statData", std::move(a_strStatData)}});
        };
        source.accepted = [](const std::string& a_strReply) {
            return HString::ParsingXml(a_strReply, "rc").ToAtoi() == 1;
        };
        source.debug = [] { return HApiManager::DEBUG_MODE.load(); };
        m_statistics = std::make_unique<StatisticsQueue>(std::move(source), m_nAddedStatisticCount);
    }
    return *m_statistics;
}

void ApiManager::ReportStatistics(std::string a_strName, std::string a_strCategory, int a_nAmount) {
    statistics().Report(std::move(a_strName), std::move(a_strCategory), a_nAmount);
}

engine::Task<void> ApiManager::ReportStatisticsAsync(std::string a_strName, std::string a_strCategory,
                                                     int a_nAmount) {
    return statistics().ReportAsync(std::move(a_strName), std::move(a_strCategory), a_nAmount);
}

engine::Task<void> ApiManager::SyncStatisticsDataAsync() { return statistics().SyncAsync(); }

void ApiManager::ResetStatisticsForTests() {
    m_statistics.reset();
    // The queue is dropped first, so the next statistics() call builds a new one with this count.
    m_nAddedStatisticCount = 5;
}

}  // namespace vesko
