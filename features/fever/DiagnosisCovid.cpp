// The companion-mode block of the assessment request, from the child's test (101) and daily (102) records.

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "features/fever/DiagnosisManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/storage/DataTable.h"
#include "framework/core/storage/UriEscape.h"

namespace vesko {

namespace {

constexpr int32_t kTestRecord = 101;
constexpr int32_t kDailyRecord = 102;
constexpr const char* kNewestTwo = "order by date desc limit 0, 2";
constexpr const char* kNewestOnly = "order by date desc limit 0, 1";

// Whether one of the child's records of the type matches; the search stops at the first match. No order is
// asked, so that the diary can search by the condition's own index rather than walk the dates.
bool AnyRecord(DBFever& a_diary, int32_t a_nType, int64_t a_nBabyID, const DBFever::Where& a_where) {
    return !DiagnosisQuery::Columns(a_diary, {"_id"}, a_nType, a_nBabyID, a_where, "limit 1").empty();
}

std::string DateOnly(const DateTime& a_dtTime) { return HString::ToDateTimeToA(a_dtTime).substr(0, 10); }

// Row values and bounds are bound in their stored form, never spliced into the condition.
DBFever::Where Condition(std::string a_strText, std::initializer_list<std::string> a_values) {
    SqlParams params;
    for (const std::string& value : a_values) params.push_back(DBFever::StoredText(value));
    return DBFever::Where(std::move(a_strText), std::move(params));
}

const char* YesNo(bool a_bYes) { return a_bYes ? "Y" : "N"; }

// A date member lying at least the days before now.
bool DaysBefore(const HKeyValueDataNode& a_row, const char* a_szKey, const DateTime& a_dtNow, int a_nDays) {
    const std::optional<DateTime> date = HString::TryParseDateTime(DiagnosisQuery::Member(a_row, a_szKey));
    return date && *date <= a_dtNow.AddDays(-a_nDays);
}

// The severity of one daily record's symptoms: the sum of the numbers after the first "-" of each
// "id-degree[-extra]" item.
int SymptomScore(const std::string& a_strSymptoms) {
    int sum = 0;
    for (size_t begin = 0; begin < a_strSymptoms.size();) {
        const size_t end = std::min(a_strSymptoms.find(',', begin), a_strSymptoms.size());
        const std::string item = a_strSymptoms.substr(begin, end - begin);
        const size_t dash = item.find('-');
        if (dash != std::string::npos) {
            const size_t degreeEnd = std::min(item.find('-', dash + 1), item.size());
            sum += HString::ToAtoi(item.substr(dash + 1, degreeEnd - dash - 1), 0);
        }
        begin = end + 1;
    }
    return sum;
}

}  // namespace

HKeyValueData DiagnosisManager::BuildCovidBlock(int64_t a_nBabyID, int a_nPos, const DateTime& a_dtTime) {
    DBFever& diary = *m_appData.dbFever;
    const DateTime now = HTime::Now();
    HKeyValueData block;
    // The fortnight's daily records are many in companion mode: the two newest are read whole, the rest
    // only counted.
    const DBFever::Where fortnightDaily = Condition("date>=?", {HString::ToDateTimeToA(now.AddDays(-14))});
    HKeyValueData daily = diary.GetMDDataItems(kDailyRecord, a_nBabyID, fortnightDaily, kNewestTwo);
    const HKeyValueDataNode::Ptr newestDaily = daily[0];
    if (!newestDaily) return block;
    const std::optional<DataTable> counted = diary.GetMDDataColumns(
        "count(*), count(case when data_6<>'' then 1 end)", kDailyRecord, a_nBabyID, fortnightDaily);
    if (!counted || counted->Rows.empty() || counted->Columns.size() != 2) return HKeyValueData();
    const DataRow& counts = counted->Rows[0];
    const std::string dailyCount = DataValueText(counts[counted->Columns[0]]);
    const bool anySymptom = HString::ToAtoi(DataValueText(counts[counted->Columns[1]]), 0) > 0;

    block.SetChild("102", newestDaily->AllocClone());
    if (const HKeyValueDataNode::Ptr second = daily[1]) block.SetChild("102-1", second->AllocClone());
    HKeyValueData test = diary.GetMDDataItems(kTestRecord, a_nBabyID, {}, kNewestOnly);
    if (const HKeyValueDataNode::Ptr newestTest = test[0]) block.SetChild("101", newestTest->AllocClone());
    block.SetChild("P002", HString::ToFtoa(GetAvgTemp(a_nPos, a_dtTime, 48)));

    block.SetChild("P003", std::string(anySymptom ? "1" : "0") + "/" + dailyCount);

    const std::string fortnight = DateOnly(now.AddDays(-14));
    // Below, where a record's existence or one of its dates is all that is asked, only that is read.
    const DiagnosisQuery::Rows positive = DiagnosisQuery::Columns(diary, {"data_3"}, kTestRecord, a_nBabyID,
                                                                  "data_1='1' and data_2='1'", kNewestOnly);
    if (!positive.empty()) {
        const std::string& testDate = positive[0][0];
        const bool confirmed =
            AnyRecord(diary, kTestRecord, a_nBabyID,
                      Condition("data_1='1' and (data_2='0' OR data_2='10') and data_3>? and data_3>=?",
                                {testDate.substr(0, 10), fortnight}));
        block.SetChild("P001", YesNo(confirmed));
        block.SetChild("P005", "Y");
        const std::optional<DateTime> tested = HString::TryParseDateTime(testDate);
        if (tested && *tested < now.AddDays(-7)) {
            const bool symptomatic =
                AnyRecord(diary, kDailyRecord, a_nBabyID,
                          Condition("date>=? and data_6<>''", {HString::ToDateTimeToA(now.AddDays(-7))}));
            block.SetChild("P007", YesNo(!symptomatic));
        }
    } else {
        block.SetChild("P001", "N");
        block.SetChild("P005", "N");
    }

    const DiagnosisQuery::Rows recentPositive = DiagnosisQuery::Columns(
        diary, {"data_3"}, kTestRecord, a_nBabyID,
        Condition("data_1='1' and data_2='1' and data_3>=?", {fortnight}), kNewestOnly);
    block.SetChild("P004", YesNo(!recentPositive.empty()));
    if (!recentPositive.empty()) {
        const bool symptomatic = AnyRecord(diary, kDailyRecord, a_nBabyID,
                                           Condition("date>? and data_6<>''", {recentPositive[0][0]}));
        block.SetChild("P006", YesNo(!symptomatic));
    }

    if (m_feverData.temp > 38.0f) block.SetChild("P008", HString::ToFtoa(GetAvgTemp(a_nPos, a_dtTime, 72)));
    // The mean severity of the last three days' daily records; their symptoms are all that is needed.
    if (const std::optional<DataTable> lastDays =
            diary.GetMDDataColumns("data_6", kDailyRecord, a_nBabyID,
                                   Condition("date>=?", {HString::ToDateTimeToA(now.AddDays(-3))}));
        lastDays && !lastDays->Rows.empty()) {
        int sum = 0;
        for (const DataRow& row : lastDays->Rows)
            sum += SymptomScore(UriEscape::Unescape(DataValueText(row["data_6"])));
        block.SetChild("P011",
                       HString::ToFtoa(static_cast<float>(sum) / static_cast<float>(lastDays->Rows.size())));
    }

    if (HString::ToAtoi(DiagnosisQuery::Member(*newestDaily, "data_1"), 0) == 1)
        block.SetChild("P009", YesNo(DaysBefore(*newestDaily, "data_2", now, 14)));
    if (HString::ToAtoi(DiagnosisQuery::Member(*newestDaily, "data_3"), 0) == 1)
        block.SetChild("P010", YesNo(DaysBefore(*newestDaily, "data_5", now, 14)));
    return block;
}

}  // namespace vesko
