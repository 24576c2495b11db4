/*
 * Refreshes the home screen's reducer panel for the selected child: two gauges with their labels,
 * the name over the second one and the time of the last dose. UpdateReducerView starts
 * ReducerTask, which waits for the app data, fixes the two maxima, reads today's rows in the frame
 * or on a worker and hands them to ShowReducers. Slot 0 holds kind 1 and slot 1 the other kinds.
 * Refreshes may overlap, so each takes a number from m_nReducerStarted, and one overtaken during
 * its worker read shows nothing.
 */
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/model/ScreenText.h"
#include "features/home/MainDiaryRead.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Language.h"
#include "framework/ui/widgets/Gauge.h"
#include "framework/ui/widgets/HLanguageSelector.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// Shares Totals::trackedKind with the kinds read from data_4, so it must stay different from them.
constexpr int kBothIbuprofenKinds = 10;

// Entry n holds the maximum of kind n + 1. A missing list, entry or member gives 0, which
// ShowReducers shows as "0 / 0".
float MaxMg(AppData& a_model, int a_nEntry) {
    HKeyValueData& main = a_model.Data["MAIN"];
    HKeyValueDataNode* list = main.FindChild("REDUCER_A_LIST");
    const HKeyValueDataNode::Ptr entry = list ? (*list)[a_nEntry] : nullptr;
    const HKeyValueDataNode* max = entry ? entry->FindChild("D_MAX_MG") : nullptr;
    return max ? HString::ToAtof(max->Value(), 0) : 0;
}

struct Totals {
    std::array<float, 2> total{0, 0};
    // -1 until a dose of kind 2 or above is seen, then that kind, or kBothIbuprofenKinds once two
    // such kinds differ.
    int trackedKind = -1;
};

// Today's amounts per reducer family: ml, or mg for a child of 12 or over, dexibuprofen scaled by
// a_fDexScale.
Totals Sum(HKeyValueData& a_doses, bool a_bMg, float a_fDexScale) {
    Totals t;
    for (int i = 0; i < a_doses.Count(); ++i) {
        const HKeyValueDataNode::Ptr dose = a_doses[i];
        if (!dose) continue;
        const int kind = HString::ToAtoi(DiagnosisQuery::Member(*dose, "data_4"), 0);
        float amount = HString::ToAtof(DiagnosisQuery::Member(*dose, "data_2"), 0);
        // Converted before the scaling below, so in this mode a_fDexScale works on milligrams.
        if (a_bMg) amount = AppDataFunc::CCtoMG(amount, kind);
        if (kind == 3) amount *= a_fDexScale;
        t.total[kind == 1 ? 0 : 1] += amount;
        // Kinds 2, 2, 3 leave 2, 2, 10 here. A further 2 differs from 10 and sets 10 again, so the
        // mixed state holds to the end.
        if (kind >= 2) {
            if (t.trackedKind == -1)
                t.trackedKind = kind;
            else if (t.trackedKind != kind)
                t.trackedKind = kBothIbuprofenKinds;
        }
    }
    return t;
}

}  // namespace

void ViewMain::UpdateReducerView(DiaryRead a_read) { StartFrameTask(ReducerTask(a_read)); }

engine::FrameTask ViewMain::ReducerTask(DiaryRead a_read) {
    AppData& model = *m_appData;
    if (!model.DataCache.SelBabyData()) co_return;
    // Compared again after the worker read: refresh 4 coming back while the counter stands at 5
    // gives way to the newer one.
    const int refresh = ++m_nReducerStarted;
    const RunningRefresh running(m_refreshesRunning);
    if (!model.InitJsonDataEnd()) co_await engine::Until{[&model] { return model.InitJsonDataEnd(); }};
    // Fetched again because the selection may have changed or gone during the wait.
    HKeyValueDataNode::Ptr child = model.DataCache.SelBabyData();
    if (!child) {
        ++m_nReducerDone;
        co_return;
    }
    const bool mg = model.DataCache.SelBabyAge() >= 12;
    std::array<float, 2> max{0, 0};
    if (mg) {
        max = {MaxMg(model, 0), MaxMg(model, 1)};
    } else {
        const float weight = HString::ToAtof(DiagnosisQuery::Member(*child, "weight"), 0);
        // For a younger child slot 1 is measured against kind 2's maximum, whichever ibuprofen
        // kind was given.
        max = {AppDataFunc::ReducerDose::GetReducerDose(weight, 1),
               AppDataFunc::ReducerDose::GetReducerDose(weight, 2)};
    }
    const int64_t babyID = model.DataCache.SelBabyID();
    // One moment serves both the query and the cache name, so a read running past midnight still
    // files its rows under the day it asked for.
    const DateTime now = HTime::Now();
    const std::shared_ptr<DBFever> diary = model.dbFever;
    std::optional<HKeyValueData> doses;
    if (diary && a_read == DiaryRead::InFrame) {
        doses = MainDiaryRead::ReadTodaysReducers(*diary, babyID, now);
    } else if (diary) {
        // The task ends with the screen: a result read for a screen closed meanwhile is dropped unseen.
        auto read = std::make_shared<std::optional<HKeyValueData>>();
        // The job holds its own share of the result holder and the diary, so both outlive this
        // coroutine if it is destroyed during the read.
        auto run = HProcManager::RunAsync(
            [read, diary, babyID, now] { *read = MainDiaryRead::ReadTodaysReducers(*diary, babyID, now); });
        co_await run;
        // A later refresh, or another child, took over while this one read: its rows would be older.
        if (refresh != m_nReducerStarted || model.DataCache.SelBabyID() != babyID) co_return;
        doses = std::move(*read);
    }
    // An empty list is still a result: it is cached and shown as zero totals, unlike a missing
    // one.
    if (doses) model.DataCache.ReducerListCache.Set(MainDiaryRead::ReducerCacheName(now), *doses);
    // A failed query keeps the labels and gauges as they were.
    if (doses) ShowReducers(max, mg, *doses);
    ++m_nReducerDone;
}

void ViewMain::ShowReducers(const std::array<float, 2>& a_max, bool a_bMg, HKeyValueData& a_doses) {
    AppData& model = *m_appData;
    // The first pass, unscaled, finds out which kinds occur. Mixed kinds in milligrams then need a
    // second pass with the scale.
    Totals t = Sum(a_doses, a_bMg, 1.f);
    if (t.trackedKind == kBothIbuprofenKinds && a_bMg) {
        // With maxima of 1200 for kind 2 and 600 for kind 3 the scale is 2, so 300 mg of kind 3
        // count as 600 mg against the 1200.
        const float dexMax = MaxMg(model, 2);
        // Without a dexibuprofen maximum its amounts count as ibuprofen milligrams.
        t = Sum(a_doses, a_bMg, dexMax > 0 ? MaxMg(model, 1) / dexMax : 1.f);
    }

    const std::string doseUnit = a_bMg ? std::string("mg") : model.option.UnitDoseStr();
    for (size_t i = 0; i < 2; ++i) {
        float slotMax = a_max[i];
        // A mix has no single milligram maximum, so it is shown as a share of kind 2's; a day
        // without such doses uses the same form.
        const bool percent = a_bMg && i == 1 && (t.trackedKind == kBothIbuprofenKinds || t.trackedKind == -1);
        if (a_bMg && i == 1 && (t.trackedKind == 2 || t.trackedKind == 3))
            slotMax = MaxMg(model, t.trackedKind - 1);
        std::string label;
        if (slotMax <= 0)
            label = "0 / 0 " + doseUnit;
        else if (percent)
            label = ScreenText::PercentLabel(t.total[i], slotMax);
        else if (a_bMg)
            label = ScreenText::Whole(t.total[i]) + " / " + ScreenText::General(slotMax) + " mg";
        else
            label = model.option.CreateDoseStringFromCC(t.total[i], false) + " / " +
                    model.option.CreateDoseStringFromCC(slotMax, false) + " " + doseUnit;
        if (engine::Text* text = m_textMedicine[i].Get()) text->SetText(label);
        // Not capped: 900 of 600 gives 1.5 and the warning colour, while exactly 1 keeps the
        // normal one. A zero maximum gives 0 instead of a division by zero.
        const float ratio = slotMax > 0 ? t.total[i] / slotMax : 0;
        if (Gauge* gauge = m_gaugeMedicine[i].Get()) {
            gauge->SetFillAmount(ratio);
            if (engine::Image* fill = gauge->_FillImage.Get())
                fill->SetColor(Colors::GetColor(ratio > 1 ? "F16960" : "F7C151"));
        }
    }

    const char* name = t.trackedKind == 3   ? "decsybuprofen_type"
                       : t.trackedKind == 2 ? "ibuprofen_type"
                                            : "ibuprofen_decsybuprofen_main";
    if (engine::Text* text = Texts["TextMedicineName02"]) {
        // The label's language selector sets its key's text at its first frame (after this on the first
        // opening) and at every language change: it is given the kind's key.
        if (auto* selector = text->object().GetComponent<HLanguageSelector>())
            selector->LanguageStringName = name;
        text->SetText(Language::GetString(name));
    }
    if (engine::Text* history = m_textMedicineHistory.Get()) {
        std::optional<DateTime> last;
        // The first row is taken as the last dose, so the rows must come newest first.
        if (a_doses.Count() > 0)
            if (HKeyValueDataNode::Ptr dose = a_doses[0]) last = MainDiaryRead::DateOf(*dose);
        if (!last)
            history->SetText(Language::GetString("msg_null_reducer"));
        else
            history->SetText(Language::GetString(model.DataCache.SelBabyIsAdult() ? "msg_reducer_time_n"
                                                                                  : "msg_reducer_time") +
                             "\n" + ScreenText::AmPmTime(*last));
    }
}

}  // namespace vesko
