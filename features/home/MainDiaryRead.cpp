#include "features/home/MainDiaryRead.h"

#include <fmt/format.h>

#include <mutex>
#include <set>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "framework/core/data/HString.h"
#include "platform/engine/Log.h"

namespace vesko {

std::optional<float> MainDiaryRead::CelsiusOf(const HKeyValueDataNode& a_row) {
    const std::string& typed = DiagnosisQuery::Member(a_row, "data_1");
    const std::optional<double> value = HString::TryParseDouble(typed, false);
    if (!value) {
        static std::mutex s_lock;
        static std::set<std::string> s_logged;
        const std::string& id = DiagnosisQuery::Member(a_row, "_id");
        std::lock_guard lock(s_lock);
        if (s_logged.insert(id).second)
            engine::Log::Warning(fmt::format("A temperature record without a number is left out: {}", id));
        return std::nullopt;
    }
    const float v = static_cast<float>(*value);
    if (DiagnosisQuery::Member(a_row, "data_2") == "F") return AppDataFunc::TempConvertor::Create().SetF(v).C;
    return v;
}

bool MainDiaryRead::IsFever(const HKeyValueDataNode& a_row, bool a_bStrictlyAbove) {
    const std::optional<float> c = CelsiusOf(a_row);
    if (!c) return false;
    const int pos = HString::ToAtoi(DiagnosisQuery::Member(a_row, "data_4"), 0);
    float threshold = 0;
    if (pos == 0)
        threshold = 38.0f;
    else if (pos == 1)
        threshold = 37.3f;
    else
        return false;
    return a_bStrictlyAbove ? *c > threshold : *c >= threshold;
}

std::optional<DateTime> MainDiaryRead::DateOf(const HKeyValueDataNode& a_row) {
    return HString::TryParseDateTime(DiagnosisQuery::Member(a_row, "date"));
}

std::optional<HKeyValueData> MainDiaryRead::TodaysReducers(int64_t a_nBabyID, const DateTime& a_now) {
    AppData& model = AppData::current();
    if (!model.dbFever) return std::nullopt;
    const DateTime from(a_now.Year(), a_now.Month(), a_now.Day());
    const DateTime to = from.AddDays(1);
    const DBFever::Where where("date>=? and date<=? and data_1=?",
                               {DBFever::StoredText(HString::ToDateTimeToA(from)),
                                DBFever::StoredText(HString::ToDateTimeToA(to)), DBFever::StoredText("0")});
    std::optional<HKeyValueData> rows =
        model.dbFever->TryGetMDDataItems(2, a_nBabyID, where, "order by date desc");
    if (rows)
        model.DataCache.ReducerListCache.Set(
            fmt::format("{:04}{:02}{:02}", from.Year(), from.Month(), from.Day()), *rows);
    return rows;
}

}  // namespace vesko
