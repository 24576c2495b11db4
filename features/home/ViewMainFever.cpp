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
    const DateTime next = a_reading.AddMinutes(minutes);
    if (next < a_now) return Language::GetString("msg_over_time");
    return Language::GetString("msg_next_fevet_time") + " " + ScreenText::AmPmTime(next);
}

}  // namespace

void ViewMain::UpdateFeverView() { StartFrameTask(FeverTask()); }

engine::FrameTask ViewMain::FeverTask() {
    if (!m_appData->DataCache.SelBabyData()) co_return;
    ++m_nFeverStarted;
    co_await CloseEpisodeAsync();
    ShowNewestReading();
    ++m_nFeverDone;
}

engine::Task<bool> ViewMain::CloseEpisodeAsync() {
    AppData& model = *m_appData;
    const std::shared_ptr<DBFever> diary = model.dbFever;
    if (!diary) co_return false;
    const int64_t babyID = model.DataCache.SelBabyID();
    std::optional<HKeyValueData> episodes =
        diary->TryGetMDDataItems(7, babyID, {}, "order by date desc limit 0, 1");
    if (!episodes) co_return false;
    const HKeyValueDataNode::Ptr episode = episodes->Count() > 0 ? (*episodes)[0] : nullptr;
    if (!episode || !DiagnosisQuery::Member(*episode, "data_2").empty()) co_return true;

    const DateTime since = HTime::Now().AddDays(-AppDataFunc::DefaultMDDataSelectDays);
    const DBFever::Where recent("date>=?", {DBFever::StoredText(HString::ToDateTimeToA(since))});
    std::optional<HKeyValueData> lately = diary->TryGetMDDataItems(1, babyID, recent, "order by date desc");
    if (!lately) co_return false;
    for (int i = 0; i < lately->Count(); ++i)
        if (HKeyValueDataNode::Ptr row = (*lately)[i]; row && MainDiaryRead::IsFever(*row, false))
            co_return true;

    std::optional<HKeyValueData> all = diary->TryGetMDDataItems(1, babyID, {}, "order by date desc");
    if (!all) co_return false;
    std::string end = DiagnosisQuery::Member(*episode, "data_1");
    for (int i = 0; i < all->Count(); ++i) {
        HKeyValueDataNode::Ptr row = (*all)[i];
        if (!row || !MainDiaryRead::IsFever(*row, true)) continue;
        end = DiagnosisQuery::Member(*row, "date");
        break;
    }
    (*episode)["data_2"].SetValue(end);
    co_return co_await diary->UpdateMDDataItemAsync(episode);
}

namespace {

// The child's newest assessment when it was made for the reading: of the same entry (its group), or of the
// same measuring time for a record without a group.
HKeyValueDataNode::Ptr AssessmentOf(AppData& a_model, const HKeyValueDataNode& a_reading) {
    HKeyValueData& results =
        a_model.DataCache.GetResultListCache("LATEST", "", "order by date desc limit 0, 1", true);
    const HKeyValueDataNode::Ptr result = results.Count() > 0 ? results[0] : nullptr;
    if (!result) return nullptr;
    const std::string& group = DiagnosisQuery::Member(a_reading, "group_id");
    if (!group.empty()) return DiagnosisQuery::Member(*result, "group_id") == group ? result : nullptr;
    return DiagnosisQuery::Member(*result, "date") == DiagnosisQuery::Member(a_reading, "date") ? result
                                                                                                : nullptr;
}

}  // namespace

void ViewMain::ShowNewestReading() {
    AppData& model = *m_appData;
    const HKeyValueDataNode::Ptr child = model.DataCache.SelBabyData();
    if (!child) return;
    const DateTime now = HTime::Now();
    HKeyValueData& recentRows =
        model.DataCache.GetFeverListCache("MAIN_RECENT", 12, "order by date desc", true);
    const HKeyValueDataNode::Ptr newest = NewestReading(recentRows);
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
    std::optional<HKeyValueData> doses = MainDiaryRead::TodaysReducers(model.DataCache.SelBabyID(), now);
    std::optional<DateTime> lastDose;
    if (doses && doses->Count() > 0)
        if (HKeyValueDataNode::Ptr dose = (*doses)[0]) lastDose = MainDiaryRead::DateOf(*dose);
    if (lastDose && lastDose->AddHours(2) >= now) {
        advice =
            Language::GetString("msg_next_fevet_time") + " " + ScreenText::AmPmTime(lastDose->AddHours(2));
    } else {
        const std::optional<double> gaps =
            HString::TryParseDouble(DiagnosisQuery::Member(*child, "sensing_gaps"), false);
        const std::optional<DateTime> readAt = MainDiaryRead::DateOf(*newest);
        if (gaps && readAt) advice = AdviceForGaps(static_cast<int>(*gaps), *readAt, now);
    }
    if (adviceText) adviceText->SetText(advice);
    m_nNoticeTabIndex = 1;
    m_bExistRecentReport = true;
    ShowRecentReport(AssessmentOf(model, *newest));
}

void ViewMain::ShowRecentReport(const HKeyValueDataNode::Ptr& a_result) {
    // The mark reads as a level: a reading never assessed (or whose assessment failed) shows none.
    for (const char* name : {"BtnRecentReport", "TextRecentReport"})
        if (engine::Button* b = Buttons[name]) b->object().SetActive(a_result != nullptr);
    if (!a_result) return;
    const std::vector<std::string> fields =
        ResultDecode::Split(DiagnosisQuery::Member(*a_result, "data_1"), '_');
    const int icon = ResultDecode::LevelOf(fields.empty() ? std::string() : fields[0]).icon;
    engine::Button* mark = Buttons["ImgRecentReportIcon"];
    engine::Image* image = mark ? mark->object().GetComponent<engine::Image>() : nullptr;
    engine::UiSystem* ui = engine::UiSystem::Current();
    if (!image || !ui) return;
    if (engine::SpriteHandle sprite = ui->LoadSprite("Images/Result/icon_level_" + std::to_string(icon)))
        image->SetSprite(sprite);
}

}  // namespace vesko
