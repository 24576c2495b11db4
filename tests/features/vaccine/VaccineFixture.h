/*
 * Runs the dose and level editors over a real diary and lets a test open them, fill them in, save,
 * and read back what came of it. A test usually adds records, opens a view, chooses values and
 * calls Done, then compares diary rows, callback answers, reminder requests, queued messages or
 * events. The helpers that open, choose and save step the engine themselves, so their effects can
 * be read right after the call. The constructor replaces process-wide state such as the clock and
 * the operating system, and the destructor puts it back.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/vaccine/ViewVaccineInputReview2.h"
#include "features/vaccine/ViewVaccineInputVaccine.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/push/PushService.h"
#include "tests/app/core/model/AppDataFixture.h"
#include "tests/support/FakeUiHooks.h"
#include "tests/support/ScriptedNativeSide.h"
#include "tests/support/StubScreens.h"
#include "tests/support/framework/StorageFixtures.h"

namespace vesko::test {

// User 12's diary on a clock the test sets, children 7 ("a", selected) and 8 ("b"), the "VACCINE" lists
// (vaccines "1", "X2" and a row without ID; places "1" and "2"), texts that name their key, the packaged view
// stack with stand-ins for "ViewTimeline" and "ViewVaccineReview", the reminders through the real bridge to a
// recording Android side, and analytics events recorded by the push service.
class VaccineFixture : public AppDataFixture {
protected:
    using Callback = HRunnable::FuncT<HParams>;

    // The clock comes first, so all the setup below runs on the test's time. The function reads
    // m_now at each call, so a test can move time by assigning m_now.
    VaccineFixture() {
        HTime::SetNow([this] { return m_now; });
        engine::Platform::SetOperatingSystemOverride("Android OS 14 / API-34");
        // CheckOS is run again after each change of the override, here and in the destructor.
        DataManager::CheckOS();
        NativeManager::ResetForTests();
        model().dbFever->Init(
            12, {world.engine.te().dataFolder(), TestEngine::SourceFolder() / "resources" / "assets"});
        AddChild(7, "a");
        AddChild(8, "b");
        model().DataCache.SetSelBabyID(7);
        model().Data.Set("VACCINE", HKeyValueData::FromJsonString(
                                        R"({"COVID_VACCINE":[{"ID":"1","NAME_KO":"ko v1","NAME_EN":"en v1"},)"
                                        R"({"ID":"X2","NAME_KO":"ko vX2","NAME_EN":"en vX2"},)"
                                        R"({"NAME_KO":"ko no id"}],)"
                                        R"("VACCINE_PLACE":[{"ID":"1","NAME_KO":"ko p1","NAME_EN":"en p1"},)"
                                        R"({"ID":"2","NAME_KO":"ko p2","NAME_EN":"en p2"}]})"));
        // The scripted side is installed before Init, so that calls made from there on can reach
        // it.
        m_side = ScriptedNativeSide::Install(world.engine.te().engine());
        NativeManager::Init();
        model().option.SetAlarmCount(0);
        FirebaseManager::ResetForTests();
        m_analytics = engine::Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
        if (!Navigation::current()) InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepPasses(3);
        m_stubs.Add(*Navigation::current(), "ViewTimeline");
        m_stubs.Add(*Navigation::current(), "ViewVaccineReview");
        // Events() skips what was recorded up to here, and the calls of the setup are cleared, so
        // a test sees only its own.
        m_nEventsBefore = phone::PushService::Of(world.engine.te().engine()).events().size();
        m_side->ClearCalls();
    }
    // Workers are drained first, so that no job is still running when the screens go. The managers
    // are reset only after their objects are destroyed and a frame has passed. The clock goes back
    // last, while m_now, which its function reads through this, still exists.
    ~VaccineFixture() override {
        world.engine.DrainWorkers();
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        engine::Object::Destroy(&m_analytics->object());
        world.engine.StepFrame();
        FirebaseManager::ResetForTests();
        NativeManager::ResetForTests();
        engine::Platform::SetOperatingSystemOverride(std::nullopt);
        DataManager::CheckOS();
        HTime::ResetNow();
    }

    static AppData& model() { return AppData::current(); }
    static DBFever& diary() { return *model().dbFever; }
    // Dereferences without a check, which holds because the constructor makes sure that a
    // Navigation exists.
    static Navigation& nav() { return *Navigation::current(); }

    // The name is pasted into the JSON unescaped, so it must not hold a quote or a backslash. The
    // list cache is rebuilt afterwards so that it includes the new child. A failed ASSERT leaves
    // only this helper, not the test.
    void AddChild(int a_nID, const std::string& a_strName) {
        ASSERT_TRUE(diary().FromBabyDataString(R"({"_id":")" + std::to_string(a_nID) + R"(","name":")" +
                                               a_strName +
                                               R"(","birthday":"2019-01-01 00:00:00","weight":"12",)"
                                               R"("is_delete":"0","last_update_de":"2020-01-01 00:00:00"})"));
        model().DataCache.UpdateBabyListCache();
    }
    // A dose record of child 7: day and time, vaccine id, dose number, place id.
    HKeyValueDataNode::Ptr AddDose(const std::string& a_strDate, const std::string& a_strVaccine,
                                   const std::string& a_strOrder, const std::string& a_strPlace) {
        // Ids count up from 1 within a test, so added doses never replace one another.
        const std::string id = std::to_string(++m_nLastId);
        // The date must start with a ten-character day: "2021-06-01 09:30:00" is stored whole as
        // the date and as "2021-06-01" in data_1.
        EXPECT_TRUE(diary().FromMDDataString(
            R"({"_id":")" + id + R"(","baby_id":"7","type":"104","date":")" + a_strDate +
            R"(","last_update_de":"2020-01-01 00:00:00","data_1":")" + a_strDate.substr(0, 10) +
            R"(","data_2":")" + a_strVaccine + R"(","data_3":")" + a_strOrder + R"(","data_4":")" +
            a_strPlace + R"("})"));
        return Doses(7)[0];
    }
    // 104 is the type AddDose writes.
    static HKeyValueData Doses(int a_nBabyID) { return diary().GetMDDataItems(104, a_nBabyID); }
    static HKeyValueData Levels(int a_nBabyID) { return diary().GetMDDataItems(107, a_nBabyID); }
    // "none" means that the row or the key is absent; a key stored with an empty value gives "",
    // so the two can be told apart.
    static std::string Field(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        const HKeyValueDataNode* child = a_row ? a_row->FindChild(a_szKey) : nullptr;
        return child ? child->Value() : "none";
    }

    // Pushes the dose editor with the bag; the answers are kept in order.
    ViewVaccineInputVaccine* OpenDose(std::optional<int> a_nViewType, HKeyValueDataNode::Ptr a_item = nullptr,
                                      const std::string& a_strFrom = "") {
        // Only what the test gives goes into the bag. Without a_nViewType the key is absent, which
        // is not the same as a ViewType of 0.
        HParams params = HParams::Create().Set("Callback", AnswerCallback());
        if (a_nViewType) params.SetInt("ViewType", *a_nViewType);
        if (a_item) params.Set("DataItem", a_item);
        if (!a_strFrom.empty()) params.SetString("From", a_strFrom);
        // The view is asked for again through the Ref after the passes, so one that has closed
        // itself meanwhile gives nullptr, not a stale pointer.
        const engine::Ref<HView> view(nav().PushView("ViewVaccineInputVaccine", params));
        world.engine.StepPasses(4);
        return view.Get() ? view->object().GetComponent<ViewVaccineInputVaccine>() : nullptr;
    }
    // Unlike OpenDose, this adds no callback: a test that wants answers puts AnswerCallback() into
    // the bag itself.
    ViewVaccineInputReview2* OpenLevel(HParams a_params) {
        const engine::Ref<HView> view(nav().PushView("ViewVaccineInputReview2", std::move(a_params)));
        world.engine.StepPasses(4);
        return view.Get() ? view->object().GetComponent<ViewVaccineInputReview2>() : nullptr;
    }
    // The bag the main screen makes of a queued message's params: each member as a text.
    static HParams MessageParams(const std::string& a_strBabyID, const std::string& a_strDay = "2") {
        return HParams::Create()
            .SetString("baby_id", a_strBabyID)
            .SetString("baby_name", "b")
            .SetString("day", a_strDay)
            .SetString("vaccine_type", "1")
            .SetString("vaccine_order", "2");
    }
    // The callback holds this, so it must not run after the fixture is gone; the destructor
    // destroys the Navigation before that.
    Callback AnswerCallback() {
        return [this](HParams a_result) { m_answers.push_back(std::move(a_result)); };
    }
    // The answers as "UPDATED", "DELETED+UPDATED" or "PAGEINDEX=12", in order.
    std::vector<std::string> Answers() const {
        std::vector<std::string> out;
        // The parts are joined as they come: DELETED alone reads "DELETED+", and a bag with none
        // of the three keys gives an empty line, so the number of answers still shows.
        for (const HParams& p : m_answers) {
            std::string line;
            if (p.GetBool("DELETED")) line += "DELETED+";
            if (p.GetBool("UPDATED")) line += "UPDATED";
            if (p.ContainKey("PAGEINDEX")) line += "PAGEINDEX=" + std::to_string(p.GetInt("PAGEINDEX"));
            out.push_back(line);
        }
        return out;
    }

    // Completes the awaited write and the steps after it.
    void Settle() {
        // The first passes let the write start and the drain finishes it. The next passes run what
        // waited for it, which may start more work, hence the second drain, and the last ones let
        // the screens catch up.
        world.engine.StepPasses(2);
        world.engine.DrainWorkers();
        world.engine.StepPasses(4);
        world.engine.DrainWorkers();
        world.engine.StepPasses(2);
    }
    // Returns after the save has run its course. To look at the view while the write is pending,
    // call OnBtnDone directly and Settle later.
    void Done(ViewVaccineInputVaccine& a_view) {
        a_view.OnBtnDone();
        Settle();
    }
    static ToggleButtonSelector* Group(HDicObject& a_view, const char* a_szName) {
        HDicMark* mark = a_view.DicMarks[a_szName];
        return mark ? mark->toggleButtonSelector() : nullptr;
    }
    // The assertion comes before the group is used, so a wrong name fails with that name in the
    // message.
    void Choose(HDicObject& a_view, const char* a_szGroup, int a_nIndex) {
        ASSERT_NE(Group(a_view, a_szGroup), nullptr) << a_szGroup;
        Group(a_view, a_szGroup)->Select(a_nIndex, true);
        world.engine.StepPasses(2);
    }
    // Marks are searched first, then texts, then buttons, and the first match decides. A name
    // found in none of them counts as not shown, so check the spelling when expecting false.
    static bool Shown(HDicObject& a_view, const char* a_szName) {
        if (HDicMark* m = a_view.DicMarks[a_szName]) return m->object().activeInHierarchy();
        if (engine::Text* t = a_view.Texts[a_szName]) return t->object().activeInHierarchy();
        if (engine::Button* b = a_view.Buttons[a_szName]) return b->object().activeInHierarchy();
        return false;
    }
    static std::string TextOf(HDicObject& a_view, const char* a_szName) {
        engine::Text* t = a_view.Texts[a_szName];
        return t ? t->text() : "none";
    }
    // A first dose ready to save: answer yes, vaccine and place chosen by ID, the time given.
    void FillFirst(ViewVaccineInputVaccine& a_view, const std::string& a_strVaccine, DateTime a_dtWhen) {
        // The answer goes through its toggle group, while the picks and the time are written
        // straight into the view's fields. That is why Refresh has to come last.
        Choose(a_view, "BtnIsFirstVaccine", 1);
        Pick(a_view.m_pickerVaccineItems, a_strVaccine);
        Pick(a_view.m_pickerVaccinePlaceItems, "2");
        a_view.m_dateVaccineDate = a_dtWhen;
        a_view.Refresh();
    }
    static void Pick(PopupPicker::ItemList& a_items, const std::string& a_strID) {
        // Every item is set, so an earlier tick is cleared. An item without an ID compares as "",
        // so picking "" ticks the vaccine row that has none.
        for (auto& item : a_items) item->Check = item->Extra.GetString("ID").value_or("") == a_strID;
    }

    static HPopup* TopPopup() { return nav().GetCurPopup(); }
    // An empty result can mean no popup as well as a popup without a message; TopPopupText works
    // the same way.
    static std::string TopPopupMessage() {
        HPopup* popup = TopPopup();
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }
    static std::string TopPopupText(const char* a_szKey) {
        HPopup* popup = TopPopup();
        return popup ? popup->Params.GetString(a_szKey).value_or("") : "";
    }
    // Answers the top alert with its first button, or its second.
    void AnswerAlert(bool a_bYes) {
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        // Only a PopupAlert2 can be answered here; another kind of popup on top fails the
        // assertion.
        PopupAlert2* alert = popup->GetComponent<PopupAlert2>();
        ASSERT_NE(alert, nullptr);
        // An answer may start a write of its own, so the helper settles before the test reads the
        // outcome.
        a_bYes ? alert->OnBtnOK() : alert->OnBtnCancel();
        Settle();
    }
    // Takes the popups away without pressing their buttons, so neither answer is given.
    void CloseAlerts() {
        while (TopPopup()) nav().PopPopup();
        world.engine.StepPasses(2);
    }
    static std::string TopViewName() {
        HView* top = nav().GetCurView();
        return top ? top->object().name() : "";
    }

    // The reminder requests that reached the Android side as "set <id> <date>" and "cancel <id>".
    std::vector<std::string> Sent() {
        // Requests travel through a queue, so it has to run empty before the recorded calls are
        // complete.
        EXPECT_TRUE(Await(NativeManager::WaitAlarmQueueAsync()));
        std::vector<std::string> out;
        for (const auto& call : m_side->calls()) {
            // A call without an argument is read as an empty object, and calls other than the two
            // named are passed over.
            HKeyValueData arg = HKeyValueData::FromJsonString(call.arg.value_or("{}"));
            if (call.func == "SetAlarm")
                out.push_back("set " + arg["alarm_id"].Value() + " " + arg["date"].Value());
            else if (call.func == "CancelAlarm")
                out.push_back("cancel " + arg["alarm_id"].Value());
        }
        // Each use reports only the requests since the one before. Calls of other kinds are
        // dropped here too, so read those from m_side first.
        m_side->ClearCalls();
        return out;
    }
    // The queued start-popup messages as "<id> <start> <view> <params>".
    static std::vector<std::string> Queue() {
        // The setting holds a bare JSON array, which is wrapped as the member "q" of an object to
        // be parsed. With nothing stored, the "[]" default gives an empty result.
        HKeyValueData queue = HKeyValueData::FromJsonString(
            R"({"q":)" + DataManager::GetString("START_POPUP_MESSAGE", "[]") + "}");
        std::vector<std::string> out;
        HKeyValueDataNode* list = queue.FindChild("q");
        for (int i = 0; list && i < list->Count(); ++i) {
            HKeyValueDataNode::Ptr m = (*list)[i];
            out.push_back(Field(m, "id") + " " + Field(m, "start_date") + " " + Field(m, "view_name") + " " +
                          Field(m, "params"));
        }
        return out;
    }
    // Nothing is cleared here, unlike in Sent(): a second call returns the earlier events again,
    // followed by the new ones.
    std::vector<std::string> Events() {
        const auto& all = phone::PushService::Of(world.engine.te().engine()).events();
        return {all.begin() + static_cast<std::ptrdiff_t>(m_nEventsBefore), all.end()};
    }
    // The text of the toast on screen, "none" when no toast was ever made.
    std::string Toast() {
        // The passes give a toast requested just before the call time to appear.
        world.engine.StepPasses(2);
        UIToast* toast = UIToast::current();
        return toast && toast->TextMessage ? toast->TextMessage->text() : "none";
    }
    static std::string At(const DateTime& a_dt) { return HString::ToDateTimeToA(a_dt); }

    DateTime m_now{2021, 6, 15, 11, 0, 0};
    std::shared_ptr<ScriptedNativeSide> m_side;
    FirebaseManager* m_analytics = nullptr;
    size_t m_nEventsBefore = 0;
    std::vector<HParams> m_answers;
    StubScreens m_stubs;
    // Members are built before the constructor's body runs, so the hooks and the texts are in
    // place before the first screen is made.
    ScopedUiHooks m_hooks;
    ScopedFixtureTexts m_texts{FixtureFolder("vaccine_texts")};

private:
    // Raised before it is used, so the first dose gets "1".
    int m_nLastId = 0;
};

}  // namespace vesko::test
