#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "features/report/ViewReportSelectHospital.h"
#include "features/report/ViewReportShare.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "tests/features/report/ReportWorld.h"
#include "tests/support/AppServerHospitals.h"

namespace vesko::test {

// The report world with the loopback facility query serving clinics that accept reports, and the clinic
// choice and share screens reached through the real navigation.
class ReportShareWorld : public ReportWorld {
protected:
    static constexpr const char* kQuery = "GetHospitalMapWithPosCorona19_V2";

    void SetUp() override {
        ReportWorld::SetUp();
        if (HasFatalFailure()) return;
        fake.Install(world.server);
    }
    void TearDown() override {
        AppManager::OFFLINE_MODE = false;
        AppManager::OFFLINE_MODE_FAIL_COUNT_CUR = 0;
    }

    // n numbered clinics that accept reports, 100 m apart northwards from the default position.
    static std::vector<Row> ReportClinics(int a_n) {
        std::vector<Row> rows = HospitalFake::NumberedRows(a_n);
        for (Row& row : rows) row["flagReport"] = "Y";
        return rows;
    }
    static HKeyValueDataNode::Ptr ClinicNode(const Row& a_row) {
        HKeyValueDataNode::Ptr node = HKeyValueDataNode::CreateFromJsonString("{}");
        for (const auto& [k, v] : a_row) node->SetChild(k, v);
        return node;
    }

    // --- The clinic choice ---
    // Opened from the report list's share button, its first page shown.
    ViewReportSelectHospital* OpenChoice() {
        ViewReport* list = ViewReport::current() ? ViewReport::current() : OpenList();
        if (!list || !Press(*list, "BtnShareReport")) return nullptr;
        EXPECT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReportSelectHospital"; }));
        ViewReportSelectHospital* choice = ViewReportSelectHospital::current();
        if (choice) Settle(choice);
        return choice;
    }
    // Until the page on its way has come and the list stands with the busy flag cleared.
    void Settle(FacilityFinder* a_view) {
        EXPECT_TRUE(world.StepUntil([&] {
            return !a_view->m_bRequestingList && !a_view->m_scrollRect->IsListUpdating();
        })) << "the list never settled";
        world.StepFrames(2);
    }
    void Bottom(FacilityFinder* a_view) {
        a_view->OnScrollBottom();
        Settle(a_view);
    }
    std::vector<ApiCall> Calls() const { return world.server.Calls(kQuery); }
    std::vector<std::string> Pages() const {
        std::vector<std::string> pages;
        for (const ApiCall& call : Calls()) pages.push_back(call.Field("page").value_or("?"));
        return pages;
    }
    static std::vector<HScrollItem*> ListRows(FacilityFinder* a_view) {
        std::vector<HScrollItem*> rows;
        for (const auto& ref : a_view->m_scrollRect->ItemList())
            if (HScrollItem* row = ref.Get()) rows.push_back(row);
        return rows;
    }
    static std::string TextIn(HScrollItem* a_row, const char* a_szName) {
        if (!a_row) return "<none>";
        for (engine::Text* t : a_row->object().GetComponentsInChildren<engine::Text>(true))
            if (t->object().name() == a_szName) return t->text();
        return "<none>";
    }

    // --- The share screen ---
    // Pushed for the clinic as the finders' detail does.
    ViewReportShare* OpenShare(const Row& a_clinic) {
        nav().PushView("ViewReportShare", HParams::Create().SetObject("DataItem", ClinicNode(a_clinic)));
        return AwaitShare();
    }
    ViewReportShare* AwaitShare() {
        EXPECT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReportShare" && ShareBuilt(); }));
        return ViewReportShare::current();
    }
    static bool ShareBuilt() {
        const ViewReportShare* s = ViewReportShare::current();
        return s && s->m_scrollRect &&
               static_cast<int>(s->m_scrollRect->ItemList().size()) == s->m_dataCur.Count();
    }
    static HKeyValueDataNode::Ptr ShareReport(const std::string& a_strId) {
        ViewReportShare* s = ViewReportShare::current();
        if (!s) return nullptr;
        for (int i = 0; i < s->m_dataCur.Count(); ++i)
            if (s->m_dataCur[i] && s->m_dataCur[i]->Key() == a_strId) return s->m_dataCur[i];
        return nullptr;
    }
    static ToggleButton* Tick(const std::string& a_strId) {
        HKeyValueDataNode::Ptr report = ShareReport(a_strId);
        return report ? ViewReportShare::TickOf(*report) : nullptr;
    }
    // Ticks or unticks the report's row through its face buttons, as a tap does.
    void SetTick(const std::string& a_strId, bool a_bOn) {
        ToggleButton* tick = Tick(a_strId);
        ASSERT_NE(tick, nullptr) << "no row of report " << a_strId;
        if (tick->On() != a_bOn) a_bOn ? tick->OnBtnOn() : tick->OnBtnOff();
        ASSERT_EQ(tick->On(), a_bOn);
    }
    // "BtnOK", and the frames until the confirmation stopped with an alert on top.
    std::string Confirm() {
        ViewReportShare* share = ViewReportShare::current();
        if (!share || !Press(*share, "BtnOK")) return "<no confirm>";
        EXPECT_TRUE(world.StepUntil([&] {
            ViewReportShare* s = ViewReportShare::current();
            return (!s || !s->Confirming()) && !TopAlert().empty();
        })) << "no alert after the confirmation";
        return TopAlert();
    }

    // --- The file server and the diary server ---
    std::filesystem::path ExportedFolder() const { return world.server.FileRoot() / "Files" / "Exported"; }
    std::vector<std::filesystem::path> ExportedFiles() const {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(ExportedFolder(), ec))
            files.push_back(e.path());
        return files;
    }
    std::vector<RecordedRequest> FileCalls(const char* a_szFunction) const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : world.server.RequestsTo(AppServer::kFilePath))
            if (r.Field("f") == a_szFunction) out.push_back(r);
        return out;
    }
    // The server's copy of the diary record; empty when it has none.
    Row ServerRecord(const std::string& a_strField, const std::string& a_strValue) const {
        for (const Row& row : world.server.DiaryRecords(12))
            if (row.count(a_strField) && row.at(a_strField) == a_strValue) return row;
        return {};
    }

    HospitalFake fake;
};

}  // namespace vesko::test
