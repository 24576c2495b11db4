/*
 * Runs the clinic application inside a test and gives it hands and eyes: methods that sign in, tap
 * and close alerts, and static readers that return what the panes, alerts and toasts hold. The
 * application keeps its state in singletons, so building a world clears what an earlier test left
 * and points the server configuration at the given AppServer. A test then calls Start(), signs in,
 * and steps frames through Idle() before it reads anything. Many readers go straight to the
 * current ViewReportH and need the viewer to be open.
 */
#pragma once

// One run of the clinic edition through its start function, signed in to the report viewer against the
// loopback server's clinic handlers, with the desktop in a folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/AppManagerH.h"
#include "app/clinic/DBFeverH.h"
#include "app/clinic/DataSyncManagerH.h"
#include "apps/clinic/ClinicStart.h"
#include "features/clinic/ViewLoginH.h"
#include "features/clinic/ViewReportH.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/AppServer.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UiDriver.h"

namespace vesko::test {

using ShareRow = std::map<std::string, std::string>;

class ClinicViewerWorld {
public:
    // The members are built before this body runs, so the process exists when the singletons are
    // cleared, and the desktop folder is set well before Start(). The server configuration comes
    // last, on top of the cleared state.
    ClinicViewerWorld(const std::filesystem::path& a_data, const std::filesystem::path& a_desktop,
                      AppServer& a_server)
        : process(a_data) {
        env.Set("XDG_DESKTOP_DIR", a_desktop.string());
        Forget(true);
        config.emplace(a_server);
    }
    // The body runs while the process member is still alive. The configuration is ended by hand
    // first, ahead of the reset, and the operating system override is cleared so that a test which
    // set one does not pass it on to the next.
    ~ClinicViewerWorld() {
        config.reset();
        Forget(false);
        engine::Platform::SetOperatingSystemOverride(std::nullopt);
    }
    // Shared by both ends of a world's life. The constructor passes true and the destructor false,
    // so ApiManagerH is left as it is when a world ends and is reset when the next one is built.
    static void Forget(bool a_bStatistics) {
        AppManagerH::ResetForTests();
        DataSyncManagerH::ResetForTests();
        if (a_bStatistics) ApiManagerH::current().ResetForTests();
        AppDataH::ResetForTests();
    }

    // The driver steps whole process frames through the lambda, which holds this world's pointer,
    // so a driver must not outlive the world.
    UiDriver ui() {
        return UiDriver(process.engine(), [this] { process.StepFrame(); });
    }
    bool Start() { return StartClinicEdition(process.engine()); }
    // Signs in on the login screen and waits for the viewer's first refresh to end.
    bool SignIn(const std::string& a_strID, const std::string& a_strPW) {
        if (!process.StepUntil([] {
                ViewLoginH* login = ViewLoginH::current();
                return login && login->InputFields["InputFieldID"] && login->InputFields["InputFieldPW"];
            }))
            return false;
        // The wait has just seen the screen and both fields, so they can be used without another
        // null check. Setting the text and calling the handler skips taps and keys.
        ViewLoginH* login = ViewLoginH::current();
        login->InputFields["InputFieldID"]->SetText(a_strID);
        login->InputFields["InputFieldPW"]->SetText(a_strPW);
        login->OnBtnLogin();
        // Idle() runs only once a viewer exists; if either wait fails, the sign-in returns false.
        return process.StepUntil([] { return ViewReportH::current() != nullptr; }) && Idle();
    }
    static ViewReportH& viewer() { return *ViewReportH::current(); }
    // No refresh and no page of any pane is running.
    bool Idle() {
        // Pane 0 holds the patients, 1 the reports and 2 the records. A viewer whose lists are not
        // there yet counts as busy. The condition can hold before a refresh has started, so after
        // a key press wait first for a sign of the refresh, such as the server's call count.
        return process.StepUntil([] {
            ViewReportH* v = ViewReportH::current();
            return v && v->list(0) && v->list(1) && v->list(2) && !v->refreshing() && !v->requesting(0) &&
                   !v->requesting(1) && !v->requesting(2) && !v->list(0)->IsListUpdating() &&
                   !v->list(1)->IsListUpdating();
        });
    }

    // Writes share rows into the clinic database as the download does: one statement per 100, escaped.
    static bool Seed(const std::vector<ShareRow>& a_rows) {
        DBFeverH& db = *AppDataH::current().dbFever;
        // 250 rows go out as batches of 100, 100 and 50, and no rows at all give true without a
        // statement. When a batch fails, the ones before it have already been sent.
        for (size_t from = 0; from < a_rows.size(); from += 100) {
            HKeyValueDataNode::Ptr batch = HKeyValueDataNode::Create();
            for (size_t i = from; i < a_rows.size() && i < from + 100; ++i) {
                // Rows are keyed by "_id" inside a batch, and at() throws when a row has none.
                HKeyValueDataNode::Ptr row = batch->GetChild(a_rows[i].at("_id"));
                for (const auto& [name, value] : a_rows[i]) row->SetChild(name, value);
            }
            if (!db.InsertMultiRowsQuery(*batch, DBFeverH::SHARE_TABLE, true, true)) return false;
        }
        return true;
    }
    // Fills the columns of a share row as text, the form Seed() takes. The hpids text goes in as
    // the caller wrote it.
    static ShareRow Share(int a_nId, const std::string& a_strHpids, int a_nBaby, const std::string& a_strName,
                          const std::string& a_strBirthday, int a_nDataId, const std::string& a_strUpdate,
                          const std::string& a_strShareData = "{}") {
        return {{"_id", std::to_string(a_nId)},       {"hpids", a_strHpids},
                {"baby_id", std::to_string(a_nBaby)}, {"baby_name", a_strName},
                {"baby_birthday", a_strBirthday},     {"data_id", std::to_string(a_nDataId)},
                {"update_date", a_strUpdate},         {"share_data", a_strShareData}};
    }

    // The baby ids of the patients list, in order.
    static std::vector<std::string> Patients() {
        // Reads the viewer's data and not the drawn rows, which Rows() is for.
        std::vector<std::string> ids;
        HKeyValueData& list = viewer().patients();
        for (int i = 0; i < list.Count(); ++i) ids.push_back(list[i]->Key());
        return ids;
    }
    // The built rows of a pane.
    static std::vector<HScrollItem*> Rows(int a_nPane) {
        // Empty references are skipped, so an index here counts built rows and can differ from the
        // place in ItemList(). Fetch the rows again after a refresh instead of keeping the
        // pointers.
        std::vector<HScrollItem*> rows;
        for (const auto& ref : viewer().list(a_nPane)->ItemList())
            if (HScrollItem* row = ref.Get()) rows.push_back(row);
        return rows;
    }
    static std::string RowText(HScrollItem& a_row, const char* a_szPath) {
        // A wrong path or an object without a Text also gives "", so a test that expects "" cannot
        // tell these from an empty label.
        engine::Object* object = a_row.object().Find(a_szPath);
        engine::Text* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "";
    }
    static std::string TextOf(const char* a_szName) {
        engine::Text* text = viewer().Texts[a_szName];
        return text ? text->text() : "";
    }
    // The open alert's message, "" when none is open.
    static std::string AlertMessage() {
        // Takes the message from the popup's parameters, not from its label, and does not check
        // that the popup is an alert.
        Navigation* nav = Navigation::current();
        HPopup* popup = nav ? nav->GetCurPopup() : nullptr;
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }
    // Needs a live Navigation. Returns false when no popup is open or the open one is not a
    // PopupAlert. After OK it steps until no popup is current at all, so another one left open
    // would keep it waiting.
    bool CloseAlert() {
        HPopup* popup = Navigation::current()->GetCurPopup();
        if (!popup) return false;
        PopupAlert* alert = popup->object().GetComponent<PopupAlert>();
        if (!alert) return false;
        alert->OnBtnOK();
        return process.StepUntil([] { return Navigation::current()->GetCurPopup() == nullptr; });
    }
    // Gives the text the toast holds, without asking whether it is still on the screen.
    static std::string ToastText() {
        UIToast* toast = UIToast::current();
        return toast && toast->TextMessage ? toast->TextMessage->text() : "";
    }
    // Taps the pane's row, as the user does.
    bool TapRow(int a_nPane, int a_nIndex) {
        std::vector<HScrollItem*> rows = Rows(a_nPane);
        if (a_nIndex >= static_cast<int>(rows.size())) return false;
        UiDriver driver = ui();
        return driver.Tap(rows[static_cast<size_t>(a_nIndex)]->object());
    }

    // Members are destroyed in reverse order, so the process ends before env does.
    ScopedEnv env;
    PhoneProcess process;
    std::optional<ScopedAppServerConfig> config;
};

}  // namespace vesko::test
