/*
 * Gives the report tests a running application to fill with records and steer like a user. SetUp
 * starts it and waits until the first sync is over; from then on the Seed methods write rows into
 * the diary, the Open and Await methods step frames until a screen and its rows stand, and the
 * small readers turn what is shown into plain strings. A press returns before the application has
 * finished reacting, so its outcome has to be awaited with world.StepUntil. The helpers that
 * return a screen report a missed wait with EXPECT and still return, so a caller checks the
 * pointer before using it.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/home/ViewMain.h"
#include "features/report/PopupReport.h"
#include "features/report/ViewReport.h"
#include "features/report/ViewReportDetail.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/MassiveDatePicker.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

namespace vesko::test {

// The application signed in as member 12 with child 7 selected, its diary on the loopback server's diary
// state, in a device region ("en_US.UTF-8": locale "us"; "en_KR.UTF-8": "kr"), and the report screens
// reached through the real navigation.
class ReportWorld : public ::testing::Test {
protected:
    using Row = AppServer::Row;

    // The region is handed to m_host and not to world, because it has to be in the environment
    // before the application is built.
    explicit ReportWorld(const char* a_szRegion = "en_US.UTF-8") : m_host(a_szRegion) {}

    // The login, the two settings and the server's diary state are laid down before Start, so that
    // the start already finds them. The child is seeded last, when the main screen has settled.
    void SetUp() override {
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        world.SeedSetting("TUTORIAL_03_SKIP", 1);
        world.SeedSetting("TUTORIAL_04_SKIP", 1);
        world.server.UseDiaryState();
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(world.StepUntil([&] {
            const AppData& model = AppData::current();
            // The start's sync over: one still running would upload the records seeded next and give the
            // local ones their server ids while a test reads them.
            return model.user.UserNo == 12 && model.dbFever && model.dbFever->IsInit() &&
                   world.TopView() == "ViewMain" && world.TopPopup().empty() && AppWorld::MainScreenSettled();
        }));
        // An empty row leaves the default child untouched.
        SeedChild({});
    }

    // Child 7, two years old unless the fields say otherwise.
    void SeedChild(Row a_fields) {
        // These are the defaults. The birthday keeps only the first ten characters of the time
        // text, which is the date.
        Row child = {{"_id", "7"},
                     {"name", "Ari"},
                     {"gender", "1"},
                     {"weight", "12.5"},
                     {"convulsion", "0"},
                     {"birthday", HString::ToDateTimeToA(HTime::Now().AddDays(-800)).substr(0, 10)}};
        // A given field replaces the default of the same name, and a new name is added to the row.
        // Calling again with other fields starts from the defaults, not from the previous call.
        for (auto& [k, v] : a_fields) child[k] = v;
        ASSERT_TRUE(world.SeedChild(child));
        // The row was written beneath the application's cache, so the cache is read again before
        // child 7 is selected.
        AppData::current().DataCache.UpdateBabyListCache();
        AppData::current().DataCache.SetSelBabyID(7);
    }

    // Day(0) is today. This is the form in which a report stores its first and last day, and in
    // which the screens show them.
    static std::string Day(int a_nDaysAgo) {
        return HString::ToDateTimeToA(HTime::Now().AddDays(-a_nDaysAgo)).substr(0, 10);
    }
    // Drops the time of day, so Midnight(0) is 00:00 today. A report whose last day is Day(1) ends
    // at Midnight(0), because that day counts in full.
    static DateTime Midnight(int a_nDaysAgo) {
        const DateTime d = HTime::Now().AddDays(-a_nDaysAgo);
        return DateTime(d.Year(), d.Month(), d.Day());
    }

    // A stored report of child 7 (ids and names joined with ","), made minutes ago.
    void SeedReport(const std::string& a_strId, const std::string& a_strTitle, const std::string& a_strFrom,
                    const std::string& a_strTo, const std::string& a_strIds = "",
                    const std::string& a_strNames = "", int a_nMinutesAgo = 60, Row a_extra = {}) {
        // data_1 and data_2 are the first and last day, data_3 the title, data_5 and data_6 the
        // clinics' ids and names in the same order. data_4, the address of the exported file, is
        // absent unless a_extra brings it.
        Row row = {{"_id", a_strId},    {"baby_id", "7"},       {"type", "5"},        {"data_1", a_strFrom},
                   {"data_2", a_strTo}, {"data_3", a_strTitle}, {"data_5", a_strIds}, {"data_6", a_strNames}};
        for (auto& [k, v] : a_extra) row[k] = v;
        ASSERT_TRUE(world.SeedRecord(row, std::chrono::minutes(a_nMinutesAgo)));
    }
    // A fever episode of child 7 that started hours ago, closed at a_strEnd ("" while open).
    void SeedEpisode(const std::string& a_strId, double a_dHoursAgo, const std::string& a_strEnd = "") {
        // One text serves both as the row's date and as the episode's start, so the two cannot
        // differ by a second.
        const std::string start = HString::ToDateTimeToA(HTime::Now().AddHours(-a_dHoursAgo));
        ASSERT_TRUE(world.SeedRecord({{"_id", a_strId},
                                      {"baby_id", "7"},
                                      {"type", "7"},
                                      {"date", start},
                                      {"data_1", start},
                                      {"data_2", a_strEnd}},
                                     std::chrono::minutes(0)));
    }
    // A diary entry of child 7 at the time.
    void SeedEntry(const std::string& a_strId, const DateTime& a_dtAt, Row a_fields) {
        // The caller brings the type and its data fields. They are applied last, so they could
        // also replace the child or the date set here.
        Row row = {{"_id", a_strId}, {"baby_id", "7"}, {"date", HString::ToDateTimeToA(a_dtAt)}};
        for (auto& [k, v] : a_fields) row[k] = v;
        ASSERT_TRUE(world.SeedRecord(row, std::chrono::minutes(0)));
    }
    // The stored record, read again; empty when missing.
    static HKeyValueDataNode::Ptr Stored(const std::string& a_strId) {
        // The id goes into the condition without quotes, so it has to be a number. The negative
        // ids of records not yet synced work too.
        HKeyValueData rows =
            AppData::current().dbFever->GetMDDataItems(0, 7, DBFever::Where("_id=" + a_strId), "", true);
        return rows.Count() > 0 ? rows[0] : nullptr;
    }
    // A null node, a missing field and an empty value all give "". A test that must tell them
    // apart checks the node first.
    static std::string Field(const HKeyValueDataNode::Ptr& a_node, const char* a_szKey) {
        const HKeyValueDataNode* f = a_node ? a_node->FindChild(a_szKey) : nullptr;
        return f ? f->Value() : "";
    }
    // Looked up in the current language, so expected texts follow the region the test runs in.
    static std::string L(const char* a_szKey) { return Language::GetString(a_szKey); }

    // Dereferences the current navigation, so it needs the application started.
    Navigation& nav() { return *Navigation::current(); }
    HPopup* TopPopup() { return nav().GetPopupCount() > 0 ? nav().GetCurPopup() : nullptr; }
    // "" stands for no popup, for a popup of another kind and for an alert without a message.
    // Waiting for a non-empty text is therefore enough to know that an alert is on top.
    std::string TopAlert() {
        HPopup* popup = TopPopup();
        return popup && popup->GetComponent<PopupAlert>() ? popup->Params.GetString("Message").value_or("")
                                                          : "";
    }
    // Calls the alert's handler directly instead of tapping. The frames afterwards let the answer
    // take effect before the caller looks at the result.
    void AnswerAlert(bool a_bOk) {
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        PopupAlert* alert = popup->GetComponent<PopupAlert>();
        ASSERT_NE(alert, nullptr) << world.TopPopup();
        a_bOk ? alert->OnBtnOK() : alert->OnBtnCancel();
        world.StepFrames(3);
    }
    // With VESKO_ROAD_CAPTURE_DIR set, writes the screen there as <name>.png.
    void Capture(const std::string& a_strName) {
        const char* dir = std::getenv("VESKO_ROAD_CAPTURE_DIR");
        if (!dir || !*dir) return;
        // Lets the latest changes reach the screen before its pixels are read.
        world.StepFrames(3);
        EXPECT_TRUE(engine::SaveScreenPng(std::string(dir) + "/" + a_strName + ".png"));
    }
    // Taps at the button's place on the screen and does not call its handler, so the result tells
    // whether the tap hit. It says nothing about what the button started; two frames later a new
    // screen may still be on its way.
    bool Press(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* b = a_screen.Buttons[a_szButton];
        if (!b) return false;
        const bool hit = world.ui().Tap(b->object());
        world.StepFrames(2);
        return hit;
    }

    // The list, pushed the way the main screen's report button does, with its rows built.
    ViewReport* OpenList() {
        // The main screen back on top may still be covered a few frames (its refresh, the last view sliding
        // out): the button is pressed once a finger on it would reach it.
        const auto reachable = [&] {
            ViewMain* main = ViewMain::current();
            engine::Button* button = main ? main->Buttons["BtnReport"] : nullptr;
            if (!button) return false;
            const engine::Object* top = world.ui().TopmostAt(world.ui().ScreenCentreOf(button->object()));
            return top && top->IsChildOf(&button->object());
        };
        // A missed wait is only recorded, so the main screen and its button are looked up and
        // checked again before the press.
        EXPECT_TRUE(world.StepUntil(reachable));
        ViewMain* main = ViewMain::current();
        if (!main || !main->Buttons["BtnReport"]) return nullptr;
        EXPECT_TRUE(Press(*main, "BtnReport")) << "the report button is hit";
        EXPECT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport" && ListBuilt(); }));
        return ViewReport::current();
    }
    // Compares the rows that exist with the data read. An empty list counts as built, and so does
    // an old list that has not reloaded yet: one old row for one old record is equal. A test that
    // expects a change must also wait for the new number of rows or the new text.
    static bool ListBuilt() {
        const ViewReport* v = ViewReport::current();
        return v && v->m_scrollRect && static_cast<int>(Rows().size()) == v->m_dataCur.Count();
    }
    // Skips references whose row is gone. The pointers belong to the list, so fetch them again
    // after it reloads. Needs m_scrollRect, which ListBuilt checks before it calls this.
    static std::vector<HScrollItem*> Rows() {
        std::vector<HScrollItem*> out;
        if (const ViewReport* v = ViewReport::current())
            for (const auto& r : v->m_scrollRect->ItemList())
                if (r.Get()) out.push_back(r.Get());
        return out;
    }
    // In list order. A report the server has not numbered yet appears under its local id, which
    // starts with "-".
    static std::vector<std::string> RowIds() {
        std::vector<std::string> out;
        for (HScrollItem* row : Rows()) out.push_back(RowId(*row));
        return out;
    }
    // Searches inactive children too, buttons before texts, so a button wins over a text of the
    // same name. Whether the find is visible is left to the caller.
    static engine::Object* RowChild(HScrollItem& a_row, const char* a_szName) {
        for (engine::Button* b : a_row.object().GetComponentsInChildren<engine::Button>(true))
            if (b->object().name() == a_szName) return &b->object();
        for (engine::Text* t : a_row.object().GetComponentsInChildren<engine::Text>(true))
            if (t->object().name() == a_szName) return &t->object();
        return nullptr;
    }
    // Title, line break and period come in one text, followed by the clinic line where there is
    // one.
    static std::string RowText(HScrollItem& a_row) {
        engine::Object* o = RowChild(a_row, "Text1");
        return o ? o->GetComponent<engine::Text>()->text() : "none";
    }
    static std::string RowId(HScrollItem& a_row) {
        const auto* r = a_row.Params.TryGet<HKeyValueDataNode::Ptr>("DataItem");
        return r && *r ? (*r)->Key() : "none";
    }
    // Invokes the click directly, so the row need not be within reach of a tap; the check for an
    // active button stands in for that. The name has to be a button's, since RowChild also finds
    // texts.
    bool TapRow(HScrollItem& a_row, const char* a_szButton) {
        engine::Object* o = RowChild(a_row, a_szButton);
        if (!o || !o->activeInHierarchy()) return false;
        o->GetComponent<engine::Button>()->onClick().Invoke();
        world.StepFrames(3);
        return true;
    }

    // The editor over the list, opened by "BtnAddReport".
    PopupReport* OpenEditor() {
        // Works only with the list already open; without it the result is null and no failure is
        // recorded here.
        ViewReport* list = ViewReport::current();
        if (!list || !Press(*list, "BtnAddReport")) return nullptr;
        EXPECT_TRUE(
            world.StepUntil([&] { return PopupReport::current() && world.TopPopup() == "PopupReport"; }));
        world.StepFrames(2);
        return PopupReport::current();
    }
    // Replaces the whole title without focus or keyboard, so it also serves for a report that
    // already has one.
    static void TypeTitle(PopupReport& a_popup, const std::string& a_strTitle) {
        a_popup.InputFields["InputFieldTitle"]->SetText(a_strTitle);
    }
    // Opens the day picker of the button and answers OK with the day on its wheels.
    void PickDay(PopupReport& a_popup, const char* a_szButton, const DateTime& a_dtDay) {
        ASSERT_TRUE(Press(a_popup, a_szButton));
        ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupDatePicker"; }));
        world.StepFrames(5);
        PopupDatePicker* picker = TopPopup()->GetComponent<PopupDatePicker>();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->m_pickerDate);
        // The wait below compares the picker's date with a_dtDay itself, so pass a day at 00:00,
        // as Midnight gives it.
        picker->m_pickerDate->SetDate(a_dtDay);
        // The day wheel follows a pass later.
        ASSERT_TRUE(world.StepUntil([&] { return picker->m_pickerDate->GetDate() == a_dtDay; }));
        // Pressed only when the wheels have arrived, because the answer is the day they stand on.
        picker->OnBtnOK();
        world.StepFrames(3);
    }

    // The detail on top, its first page read and its rows built.
    ViewReportDetail* AwaitDetail() {
        EXPECT_TRUE(
            world.StepUntil([&] { return world.TopView() == "ViewReportDetail" && DetailSettled(); }));
        return ViewReportDetail::current();
    }
    // The counts alone would not do: before the first page arrives, zero rows equal zero entries.
    // The busy flag rules that out, while a period that really has no entries still counts as
    // settled.
    static bool DetailSettled() {
        const ViewReportDetail* d = ViewReportDetail::current();
        return d && !d->m_bRequestingList && d->m_scrollRect &&
               static_cast<int>(d->m_scrollRect->ItemList().size()) == d->m_dataList.Count();
    }
    // Opens the report's detail from its list row.
    ViewReportDetail* OpenDetail(const std::string& a_strId) {
        for (HScrollItem* row : Rows())
            if (RowId(*row) == a_strId) {
                if (!TapRow(*row, "BtnSelect")) return nullptr;
                return AwaitDetail();
            }
        // A missing row is reported by name here, so that it is not mistaken for a detail that
        // failed to open.
        ADD_FAILURE() << "no row of report " << a_strId;
        return nullptr;
    }
    // "none" means the screen has no such text element, which keeps it apart from an element that
    // is there but empty.
    static std::string DetailTextOf(HDicObject& a_view, const char* a_szName) {
        engine::Text* t = a_view.Texts[a_szName];
        return t ? t->text() : "none";
    }

    // Report rows (type 5) cannot be written while this lives.
    struct RefusedReportWrites {
        // SQLite runs these triggers before the write, and ABORT makes the statement fail and
        // undoes what it did. Rows of other types are written as usual. The trigger names are
        // fixed, so only one such object can live at a time, and reports have to be seeded before
        // it is made.
        RefusedReportWrites() {
            for (const char* when : {"INSERT", "UPDATE"})
                EXPECT_TRUE(AppData::current().dbFever->dbItem()->ExecuteNonQuery(
                    std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                    " ON md_data WHEN NEW.type=5 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        // Dropping the triggers lets the same test save successfully afterwards, so the object
        // belongs in a block of its own.
        ~RefusedReportWrites() {
            for (const char* when : {"INSERT", "UPDATE"})
                EXPECT_TRUE(AppData::current().dbFever->dbItem()->ExecuteNonQuery(
                    std::string("DROP TRIGGER refuse_") + when));
        }
    };

    // Members are built in the order they are declared and destroyed in reverse. With m_host above
    // world, LC_ALL is set before the application exists and is held until it is gone.
    struct RegionHost {
        explicit RegionHost(const char* a_szRegion) { env.Set("LC_ALL", a_szRegion); }
        ScopedEnv env;
    } m_host;
    AppWorld world;
};

}  // namespace vesko::test
