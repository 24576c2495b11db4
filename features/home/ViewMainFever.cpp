/*
 * Refreshes the temperature part of the home screen. FeverTask reads the child's rows in the frame
 * or on a worker, closes a finished fever episode, fills the caches and passes the rows to
 * ShowNewestReading, which picks the reading, works out the advice and lets ShowRecentReport show
 * the matching assessment. Refreshes can overlap: each takes a number from m_nFeverStarted, and a
 * worker's answer is used only if that number is still the latest and the same child is selected
 * when it arrives.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/model/ScreenText.h"
#include "features/fever/ResultDecode.h"
#include "features/home/MainDiaryRead.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko {

namespace {

// The first row, newest first, whose value reads as a number.
HKeyValueDataNode::Ptr NewestReading(HKeyValueData& a_rows) {
    for (int i = 0; i < a_rows.Count(); ++i)
        if (HKeyValueDataNode::Ptr row = a_rows[i]; row && MainDiaryRead::CelsiusOf(*row)) return row;
    return nullptr;
}

// When to measure again after a reading taken at a_reading, for the child's next-measure class.
std::string AdviceForGaps(int a_nGaps, const DateTime& a_reading, const DateTime& a_now) {
    int minutes = 0;
    switch (a_nGaps) {
        case 0:
            return Language::GetString("normality_fever");
        case 1:
            minutes = 240;
            break;
        case 2:
            minutes = 120;
            break;
        case 3:
            minutes = 60;
            break;
        case 4:
            return Language::GetString("emergency_fever");
        case 5:
            return Language::GetString("recheck_fever");
        case 6:
            minutes = 30;
            break;
        default:
            return "";
    }
    // With class 2, a reading at 14:00 gives 16:00: that time is shown up to and including 16:00,
    // and the overdue text afterwards.
    const DateTime next = a_reading.AddMinutes(minutes);
    if (next < a_now) return Language::GetString("msg_over_time");
    return Language::GetString("msg_next_fevet_time") + " " + ScreenText::AmPmTime(next);
}

}  // namespace

void ViewMain::UpdateFeverView(DiaryRead a_read) { StartFrameTask(FeverTask(a_read)); }

engine::FrameTask ViewMain::FeverTask(DiaryRead a_read) {
    AppData& model = *m_appData;
    const std::shared_ptr<DBFever> diary = model.dbFever;
    if (!model.DataCache.SelBabyData()) co_return;
    // Counted after the check for a child, so a call without one cannot make a running refresh
    // look outdated.
    const int refresh = ++m_nFeverStarted;
    const RunningRefresh running(m_refreshesRunning);
    const int64_t babyID = model.DataCache.SelBabyID();
    // Taken once, so that the read, the name of the dose cache and the advice agree even when the
    // wait crosses midnight.
    const DateTime now = HTime::Now();
    // Shared with the worker, which may still write into it after the screen has ended this task.
    // Without a diary nothing fills the rows, and the screen shows its no-reading state.
    auto rows = std::make_shared<MainFeverRows>();
    if (diary && a_read == DiaryRead::InFrame) {
        *rows = MainDiaryRead::ReadFever(*diary, babyID, now);
    } else if (diary) {
        // The task ends with the screen: a result read for a screen closed meanwhile is dropped unseen.
        auto read = HProcManager::RunAsync(
            [rows, diary, babyID, now] { *rows = MainDiaryRead::ReadFever(*diary, babyID, now); });
        co_await read;
        // A later refresh, or another child, took over while this one read: its rows would be older.
        if (refresh != m_nFeverStarted || model.DataCache.SelBabyID() != babyID) co_return;
    }
    if (rows->openEpisode && rows->episodeEnd) {
        (*rows->openEpisode)["data_2"].SetValue(*rows->episodeEnd);
        if (diary) co_await diary->UpdateMDDataItemAsync(rows->openEpisode);
    }
    model.DataCache.FeverListCache.Set("MAIN_RECENT", rows->recent);
    model.DataCache.ResultListCache.Set("LATEST", rows->latestResult);
    // Without dose rows the cached ones are left alone; an empty list, by contrast, replaces them.
    if (rows->reducers)
        model.DataCache.ReducerListCache.Set(MainDiaryRead::ReducerCacheName(now), *rows->reducers);
    ShowNewestReading(*rows, now);
    ++m_nFeverDone;
}

namespace {

// The child's newest assessment when it was made for the reading: of the same entry (its group), or of the
// same measuring time for a record without a group.
HKeyValueDataNode::Ptr AssessmentOf(HKeyValueData& a_results, const HKeyValueDataNode& a_reading) {
    // Only the newest result is compared. A reading of group "12" with a newest result of group
    // "11" gets no mark, even if both carry the same date.
    const HKeyValueDataNode::Ptr result = a_results.Count() > 0 ? a_results[0] : nullptr;
    if (!result) return nullptr;
    const std::string& group = DiagnosisQuery::Member(a_reading, "group_id");
    if (!group.empty()) return DiagnosisQuery::Member(*result, "group_id") == group ? result : nullptr;
    return DiagnosisQuery::Member(*result, "date") == DiagnosisQuery::Member(a_reading, "date") ? result
                                                                                                : nullptr;
}

}  // namespace

void ViewMain::ShowNewestReading(MainFeverRows& a_rows, const DateTime& a_now) {
    AppData& model = *m_appData;
    const HKeyValueDataNode::Ptr child = model.DataCache.SelBabyData();
    if (!child) return;
    const DateTime& now = a_now;
    const HKeyValueDataNode::Ptr newest = NewestReading(a_rows.recent);
    engine::Text* tempText = m_textRecentBabyTemp.Get();
    engine::Text* adviceText = m_textMeasureHistory.Get();
    const int unit = model.option.UnitTemp();
    if (!newest) {
        if (tempText) tempText->SetText("0.0" + model.option.UnitTempStr());
        if (adviceText) adviceText->SetText(Language::GetString("msg_null_fever"));
        m_nNoticeTabIndex = -1;
        m_bExistRecentReport = false;
        ShowRecentReport(nullptr);
        return;
    }
    const float typed = static_cast<float>(
        HString::TryParseDouble(DiagnosisQuery::Member(*newest, "data_1"), false).value_or(0));
    // The typed number is in the unit it was entered in, and anything but "F" counts as Celsius.
    // An entry of 100.4 with "F" is 38 degrees Celsius, and is shown converted when the user's
    // unit is Celsius.
    AppDataFunc::TempConvertor temp = AppDataFunc::TempConvertor::Create();
    if (DiagnosisQuery::Member(*newest, "data_2") == "F")
        temp.SetF(typed);
    else
        temp.SetC(typed);
    if (tempText)
        tempText->SetText(
            temp.GetTempStr(unit, false) + "<size=100>" +
            (unit == 0 ? AppDataFunc::TempConvertor::UnitC : AppDataFunc::TempConvertor::UnitF) + "</size>");

    std::string advice;
    std::optional<HKeyValueData>& doses = a_rows.reducers;
    std::optional<DateTime> lastDose;
    if (doses && doses->Count() > 0)
        if (HKeyValueDataNode::Ptr dose = (*doses)[0]) lastDose = MainDiaryRead::DateOf(*dose);
    // For two hours after a dose its own time replaces the class advice, urgent classes included.
    // After a dose at 13:30 the text names 15:30 until that moment has passed; then the reading's
    // class decides.
    if (lastDose && lastDose->AddHours(2) >= now) {
        advice =
            Language::GetString("msg_next_fevet_time") + " " + ScreenText::AmPmTime(lastDose->AddHours(2));
    } else {
        // A class with decimals is cut, so 2.7 counts as 2. If the class or the reading's date
        // cannot be read, advice stays empty and clears the older text.
        const std::optional<double> gaps =
            HString::TryParseDouble(DiagnosisQuery::Member(*child, "sensing_gaps"), false);
        const std::optional<DateTime> readAt = MainDiaryRead::DateOf(*newest);
        if (gaps && readAt) advice = AdviceForGaps(static_cast<int>(*gaps), *readAt, now);
    }
    if (adviceText) adviceText->SetText(advice);
    m_nNoticeTabIndex = 1;
    // Set by the reading alone, assessed or not; it unlocks the report and history buttons.
    m_bExistRecentReport = true;
    ShowRecentReport(AssessmentOf(a_rows.latestResult, *newest));
}

void ViewMain::ShowRecentReport(const HKeyValueDataNode::Ptr& a_result) {
    // The mark reads as a level: a reading never assessed (or whose assessment failed) shows none.
    for (const char* name : {"BtnRecentReport", "TextRecentReport"})
        if (engine::Button* b = Buttons[name]) b->object().SetActive(a_result != nullptr);
    if (!a_result) return;
    const std::vector<std::string> fields =
        ResultDecode::Split(DiagnosisQuery::Member(*a_result, "data_1"), '_');
    // The level is the part before the first underscore, so "2_x" is looked up as "2". The icon
    // number found for it completes the sprite's path below.
    const int icon = ResultDecode::LevelOf(fields.empty() ? std::string() : fields[0]).icon;
    engine::Button* mark = Buttons["ImgRecentReportIcon"];
    engine::Image* image = mark ? mark->object().GetComponent<engine::Image>() : nullptr;
    engine::UiSystem* ui = engine::UiSystem::Current();
    if (!image || !ui) return;
    // A sprite that does not load leaves the previous icon in place.
    if (engine::SpriteHandle sprite = ui->LoadSprite("Images/Result/icon_level_" + std::to_string(icon)))
        image->SetSprite(sprite);
}

}  // namespace vesko
