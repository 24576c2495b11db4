#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/logs/StatisticsQueue.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "features/fever/FeverManager.h"
#include "features/vaccine/ViewVaccineInputInoculationFever.h"
#include "framework/core/data/HString.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "platform/engine/SystemOpener.h"
#include "tests/features/vaccine/VaccineFixture.h"

namespace vesko::test {

// The vaccination fixture with the fever recorder, a stand-in for the NFC guide the entry opens, an opener
// that starts nothing, and the entry screen pushed through the packaged view stack.
class InoculationFeverFixture : public VaccineFixture {
protected:
    InoculationFeverFixture() {
        FeverManager::ResetForTests();
        engine::SetOpenerCommand("true");
        model().option.SetUnitTemp(0);
        m_stubs.Add(nav(), "ViewGuideNFC");
    }
    ~InoculationFeverFixture() override {
        // A run the test did not wait for (the screen's save without a callback) ends before the instance
        // goes.
        EXPECT_TRUE(world.StepUntil([] { return FeverManager::RunsInFlight() == 0; }));
        world.engine.DrainWorkers();
        FeverManager::ResetForTests();
        engine::SetOpenerCommand("");
    }

    ViewVaccineInputInoculationFever* OpenFever(HKeyValueDataNode::Ptr a_item = nullptr,
                                                const std::string& a_strFrom = "") {
        HParams params = HParams::Create().Set("Callback", AnswerCallback());
        if (a_item) params.Set("DataItem", a_item);
        if (!a_strFrom.empty()) params.SetString("From", a_strFrom);
        const engine::Ref<HView> view(nav().PushView("ViewVaccineInputInoculationFever", params));
        world.engine.StepPasses(4);
        return view.Get() ? view->object().GetComponent<ViewVaccineInputInoculationFever>() : nullptr;
    }
    // A temperature of the user's unit set on the screen, as a patch reading sets it.
    static void Show(ViewVaccineInputInoculationFever& a_view, const std::string& a_strText) {
        const int unit = AppData::current().option.UnitTemp();
        a_view.SetTemperature(AppDataFunc::TempConvertor::Create().Set(HString::ToAtof(a_strText), unit).C,
                              "");
    }
    static bool Press(HDicObject& a_view, const char* a_szButton) {
        engine::Button* button = a_view.Buttons[a_szButton];
        if (!button || !button->object().activeInHierarchy()) return false;
        button->onClick().Invoke();
        return true;
    }
    // Presses Done and steps until the screen has gone or the bound passes.
    bool SaveAndWait(ViewVaccineInputInoculationFever& a_view) {
        const engine::Ref<ViewVaccineInputInoculationFever> ref(&a_view);
        a_view.OnBtnDone();
        const bool closed = world.StepUntil([ref] { return !ref.Get(); });
        Settle();
        return closed;
    }
    // A reading of child 7 with data_5 "1".
    HKeyValueDataNode::Ptr AddReading(const std::string& a_strDate, const std::string& a_strValue,
                                      const std::string& a_strUnit, const std::string& a_strPos = "0",
                                      const std::string& a_strGroup = "g1") {
        EXPECT_TRUE(diary().FromMDDataString(
            R"({"_id":")" + std::to_string(++m_nRow) + R"(","baby_id":"7","type":"1","date":")" + a_strDate +
            R"(","last_update_de":"2020-01-01 00:00:00","data_1":")" + a_strValue + R"(","data_2":")" +
            a_strUnit + R"(","data_3":"NFC","data_4":")" + a_strPos + R"(","data_5":"1","group_id":")" +
            a_strGroup + R"("})"));
        return Readings()[0];
    }
    // A fever episode of child 7: stored date, start, end ("" while open).
    void AddEpisode(const std::string& a_strDate, const std::string& a_strStart,
                    const std::string& a_strEnd) {
        EXPECT_TRUE(diary().FromMDDataString(R"({"_id":")" + std::to_string(++m_nRow) +
                                             R"(","baby_id":"7","type":"7","date":")" + a_strDate +
                                             R"(","last_update_de":"2020-01-01 00:00:00","data_1":")" +
                                             a_strStart + R"(","data_2":")" + a_strEnd + R"("})"));
    }
    static HKeyValueData Readings() { return diary().GetMDDataItems(1, 7, {}, "order by date desc"); }
    static std::vector<std::string> Statistics() {
        std::vector<std::string> out;
        for (const auto& item :
             diary().GetListData("", false, StatisticsQueue::kListName).value_or(HDBObject::ListData{})) {
            HKeyValueData data(item.Data);
            out.push_back(data["name"].Value() + " " + data["category"].Value() + " " +
                          data["amount"].Value());
        }
        return out;
    }
    // Answers the vertical alert on top with its first button (or closes it).
    void AnswerWarning(bool a_bButton) {
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        PopupAlert2* alert = popup->GetComponent<PopupAlert2>();
        ASSERT_NE(alert, nullptr);
        a_bButton ? alert->OnBtnVertical(PopupAlert2::ResultCode::BtnV01) : alert->OnBtnClose();
        Settle();
    }
    // Answers the alert on top with its first button or its second, whichever kind of alert it is.
    void AnswerAlert(bool a_bYes) {
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        if (PopupAlert* alert = popup->GetComponent<PopupAlert>())
            a_bYes ? alert->OnBtnOK() : alert->OnBtnCancel();
        else if (PopupAlert2* alert2 = popup->GetComponent<PopupAlert2>())
            a_bYes ? alert2->OnBtnOK() : alert2->OnBtnCancel();
        else
            FAIL() << "no alert on top";
        Settle();
    }
    std::string Hours(double a_dHours) const { return At(m_now.AddHours(-a_dHours)); }

    int m_nRow = 100;
};

}  // namespace vesko::test
