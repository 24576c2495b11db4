/*
 * Shows one report handed over in the screen's bag: its header, its fever chart and the diary
 * entries of its period, and lets the user withdraw it from clinics. OnInit works out the period
 * and starts two independent coroutines, DrawChartAsync for the chart and RequestList for the
 * first page of entries. Each page is added to m_dataList and turned into rows by UpdateList over
 * several frames, and reaching the bottom of the list asks for the next one. Withdrawing runs from
 * a picker through a question to WithdrawAsync, which saves the report, flags the change for the
 * opener and starts a sync. m_bRequestingList keeps page reads apart, and m_bBusy does the same
 * for withdrawals.
 */
#include "features/report/ViewReportDetail.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/sync/DataSyncManager.h"
#include "features/home/chart/ChartFever.h"
#include "features/home/timeline/DateHeaders.h"
#include "features/home/timeline/DiaryEntryDisplay.h"
#include "features/home/timeline/ReportHeader.h"
#include "features/home/timeline/RowSlice.h"
#include "features/report/ReportClinics.h"
#include "features/report/ViewReport.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/popups/PopupBag.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// Used for two bags: the screen's own, where it holds the report, and each row's, where BuildRow
// stores the diary record.
constexpr const char* kRecordKey = "DataItem";
constexpr double kMillisecondsPerDay = 86400000.0;
// The diary's record types the chart draws.
constexpr int32_t kTypeFever = 1;
constexpr int32_t kTypeReducer = 2;

const std::string& Field(const HKeyValueDataNode& a_node, const char* a_szKey) {
    return DiagnosisQuery::Member(a_node, a_szKey);
}

// Cuts a stored date and time down to its day, so that the period starts and ends on day
// boundaries whatever time was stored. Gives nullopt when the text does not parse.
std::optional<DateTime> StoredDay(const HKeyValueDataNode& a_report, const char* a_szKey) {
    const std::optional<DateTime> day = HString::TryParseDateTime(Field(a_report, a_szKey));
    if (!day) return std::nullopt;
    return DateTime(day->Year(), day->Month(), day->Day());
}

}  // namespace

void ViewReportDetail::OnInit() {
    TakeBag();
    InitDicObject();
    if (const auto* item = popup_bag::Read<HKeyValueDataNode::Ptr>(Params, kRecordKey, "ViewReportDetail"))
        m_dataItem = *item;
    // The rest of the screen dereferences m_dataItem without a test, so a missing report is
    // replaced by an empty record rather than left null.
    if (!m_dataItem) {
        engine::Log::Error("ViewReportDetail: opened without a report");
        m_dataItem = HKeyValueDataNode::Create();
    }
    const std::optional<DateTime> from = StoredDay(*m_dataItem, "data_1");
    const std::optional<DateTime> to = StoredDay(*m_dataItem, "data_2");
    // Both days must be readable; with only one of them the period counts as invalid, and neither
    // the chart nor the entries are read.
    m_bPeriodValid = from && to;
    if (m_bPeriodValid) {
        m_dtFrom = *from;
        // The end is moved to the start of the day after the last one. A report from the 3rd to
        // the 5th gets an m_dtTo on the 6th, so entries made at any hour of the 5th still lie
        // before it.
        m_dtTo = to->AddDays(1);
    } else {
        engine::Log::Warning("ViewReportDetail: the report " + m_dataItem->Key() +
                             " has no readable period (\"" + Field(*m_dataItem, "data_1") + "\", \"" +
                             Field(*m_dataItem, "data_2") + "\"); its period is empty");
    }

    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<HScrollRect>());
    if (HDicMark* mark = DicMarks["ChartFever"]) m_objChart.Reset(mark->object().GetComponent<ChartFever>());
    m_textReportTitle = Texts["TextReportTitle"];
    m_header.Bind(Texts);
    m_textShare = Texts["TextShare"];
    if (!m_scrollRect) engine::Log::Error("ViewReportDetail " + object().Path() + ": no list \"ScrollRect\"");

    popup_script::Wire(*this, "BtnBack", &ViewReportDetail::OnBtnBack);
    popup_script::Wire(*this, "BtnChart", &ViewReportDetail::OnBtnChart);
    popup_script::Wire(*this, "BtnShareCancel", &ViewReportDetail::OnBtnShareCancel);
    // Comes after the lookups above, because InitView and UpdateView work through the header,
    // texts, chart and list found there.
    InitView();
    if (HScrollRect* list = m_scrollRect.Get()) {
        const engine::Ref<ViewReportDetail> self(this);
        list->OnScrollBottom.AddListener([self] {
            if (ViewReportDetail* v = self.Get()) v->OnScrollBottom();
        });
    }
    m_dataList = HKeyValueData();
    m_nSelectCountCur = 0;
    // With no valid period the list counts as fully read from the start, which also stops
    // OnScrollBottom from asking for pages.
    m_bSelectItemsAll = !m_bPeriodValid;
    if (m_bPeriodValid) engine::Spawn(RequestList());
}

bool ViewReportDetail::OnBtnEscape() {
    OnBtnBack();
    return false;
}

void ViewReportDetail::SetText(engine::Text* a_text, const std::string& a_strText) {
    if (a_text) a_text->SetText(a_strText);
}

void ViewReportDetail::InitView() {
    AppData& model = AppData::current();
    HKeyValueDataNode::Ptr child = model.DataCache.SelBabyData();
    const HKeyValueDataNode& report = *m_dataItem;
    if (m_textReportTitle) m_textReportTitle->SetPlainText(Field(report, "data_3"));
    m_header.ShowPeriod(Field(report, "data_1"), Field(report, "data_2"));
    // Without data for the selected child the period still shows, and only the child's part of the
    // header is left out.
    if (child) m_header.Show(*child, model.option.UnitWeight(), HTime::Now());
    UpdateView();
    if (!m_bPeriodValid) return;
    // The chart's whole period is read on the storage worker and drawn on the chart helper, so that neither
    // lands on a frame of the screen's opening; the still picture is taken once that drawing shows.
    if (ChartFever* chart = m_objChart.Get()) {
        chart->SetDrawOnWorker(true);
        chart->SetCaptureOnWorker(true);
    }
    // Started after the two worker switches are set, since the coroutine is what calls
    // UpdateGraph.
    engine::Spawn(DrawChartAsync());
}

// Copies the chart reference and the period into locals before its first await and uses no member
// after it, so the coroutine can finish even if the screen has been closed. The two reads run one
// after the other, and both results stay empty optionals when the diary is not ready.
engine::Task<void> ViewReportDetail::DrawChartAsync() {
    const engine::Ref<ChartFever> chart = m_objChart;
    const DateTime from = m_dtFrom, to = m_dtTo;
    AppData& model = AppData::current();
    const std::shared_ptr<DBFever> db = model.dbFever;
    std::optional<HKeyValueData> readings;
    std::optional<HKeyValueData> doses;
    if (db && db->IsInit()) {
        const int64_t child = model.DataCache.SelBabyID();
        auto readReadings = db->GetMDDataItemsAsync(kTypeFever, child, ChartFever::FeverListWhere(from, to),
                                                    ChartFever::kListOrder);
        readings = co_await std::move(readReadings);
        auto readDoses = db->GetMDDataItemsAsync(kTypeReducer, child, ChartFever::ReducerListWhere(from, to),
                                                 ChartFever::kListOrder);
        doses = co_await std::move(readDoses);
    } else {
        // Not on the frame that builds the screen; without the diary the chart reads through its source.
        co_await engine::NextFrame{};
    }
    // The chart may have been destroyed with the screen during the awaits, in which case there is
    // nothing left to draw on.
    ChartFever* c = chart.Get();
    if (!c) co_return;
    // Held here, so that the last of the rows goes on a worker rather than on this frame.
    auto rows = std::make_shared<std::pair<std::optional<HKeyValueData>, std::optional<HKeyValueData>>>(
        readings, doses);
    // The results are moved out here only after the pair above has copied them; the other way
    // round the pair would hold moved-from values.
    c->UpdateGraph(from, to, kChartDivisions, true, std::move(readings), std::move(doses));
    HProcManager::RunInThread([rows] { const auto taken = std::move(*rows); });
}

// Answers from the text's parent object, the one UpdateView switches on and off. A missing text or
// parent counts as not shown.
bool ViewReportDetail::ShareLineShown() {
    engine::Object* area = m_textShare ? m_textShare->object().parent() : nullptr;
    return area && area->activeSelf();
}

// Runs at opening and again after a withdrawal. The cancel button follows the report's clinics in
// every locale, while the share line is limited to "kr".
void ViewReportDetail::UpdateView() {
    // Only a shared report has a share to withdraw.
    if (engine::Button* cancel = Buttons["BtnShareCancel"])
        cancel->object().SetActive(!ReportClinics::Of(*m_dataItem).Empty());
    engine::Object* area = m_textShare ? m_textShare->object().parent() : nullptr;
    if (!area) return;
    if (Locale::current() != "kr") {
        area->SetActive(false);
        return;
    }
    // Remembered before the change so that the layout is redone only when the line appears or
    // disappears. Withdrawing from the last clinic hides it and moves the list's contents; going
    // from three clinics to two only changes its words.
    const bool wasShown = area->activeSelf();
    const std::string line = ViewReport::ClinicLine(*m_dataItem);
    if (line.empty()) {
        area->SetActive(false);
    } else {
        m_textShare->SetText("· <color=#FFFFFF>" + engine::EscapeRichText(line) + "</color>");
        area->SetActive(true);
    }
    if (area->activeSelf() != wasShown)
        if (HScrollRect* list = m_scrollRect.Get()) list->ContentsLayoutOn(3);
}

// Reads one page starting at the number of entries already held. With pages of 50, the first read
// starts at 0 and the second at 50; if that one brings 20, the count becomes 70 and reading ends.
// Members are used directly only before the await, and after it through the tested reference.
engine::Task<void> ViewReportDetail::RequestList() {
    const engine::Ref<ViewReportDetail> self(this);
    // Stays set beyond the read itself, until UpdateList has built the last row of the page and
    // its delayed call clears it.
    m_bRequestingList = true;
    AppData& model = AppData::current();
    const std::shared_ptr<DBFever> db = model.dbFever;
    HKeyValueData page;
    if (db && db->IsInit()) {
        auto read = db->GetReportDetailDataListAsync(model.DataCache.SelBabyID(), m_dtFrom, m_dtTo,
                                                     m_nSelectCountCur, m_nSelectAmount);
        page = co_await read;
    }
    ViewReportDetail* v = self.Get();
    if (!v) co_return;
    for (int i = 0; i < page.Count(); ++i)
        if (HKeyValueDataNode::Ptr record = page[i]) v->m_dataList.SetChild(record->Key(), record);
    // A short page marks the end. A period with exactly 50 entries needs one more read, which
    // comes back empty. An unavailable diary also gives an empty page, so scrolling does not keep
    // retrying it.
    if (page.Count() < m_nSelectAmount) v->m_bSelectItemsAll = true;
    v->m_nSelectCountCur = v->m_dataList.Count();
    v->UpdateList();
}

// Builds at most kRowsPerFrame rows per call and schedules itself for the next frame while
// AddRowSlice reports more to do, so a page of 50 does not land on a single frame. The date
// headers and the release of m_bRequestingList wait for the last slice. Without a list it goes
// straight to that last part.
void ViewReportDetail::UpdateList() {
    const int unit = AppData::current().option.UnitTemp();
    HScrollRect* list = m_scrollRect.Get();
    const engine::Ref<ViewReportDetail> self(this);
    const auto build = [this, unit](HScrollItem& a_row, const HKeyValueDataNode::Ptr& a_record) {
        BuildRow(a_row, a_record, unit);
    };
    if (list && AddRowSlice(*list, m_dataList, kRowsPerFrame, build)) {
        HProcManager::RunNextFrameOnMainThread([self] {
            if (ViewReportDetail* v = self.Get()) v->UpdateList();
        });
        return;
    }
    FilterList();
    // The flag is released by a later call instead of here, so bottom events that arrive right
    // after the rows were added do not start another read.
    HProcManager::RunNextFrameOnMainThread(
        [self] {
            if (ViewReportDetail* v = self.Get()) v->m_bRequestingList = false;
        },
        5);
}

// The record is put in the row's bag before the row is bound. A null record leaves the row bound
// but its contents untouched.
void ViewReportDetail::BuildRow(HScrollItem& a_row, const HKeyValueDataNode::Ptr& a_record, int a_nTempUnit) {
    a_row.Params.SetObject(kRecordKey, a_record);
    DiaryEntryDisplay::BindListItem(a_row);
    if (a_record)
        DiaryEntryDisplay::UpdateListItem(*a_record, a_row, a_nTempUnit, DiaryEntryOptions::ReportDetail());
}

// Goes over the whole list rather than the new page, so a page that continues a day begun on the
// previous one is handled together with it.
void ViewReportDetail::FilterList() {
    if (HScrollRect* list = m_scrollRect.Get()) DateHeaders::Apply(*list);
}

void ViewReportDetail::OnScrollBottom() {
    // Without the second test, two bottom events in a row would both start from the same
    // m_nSelectCountCur and read the same page twice.
    if (m_bSelectItemsAll || m_bRequestingList) return;
    engine::Spawn(RequestList());
}

void ViewReportDetail::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

void ViewReportDetail::OnBtnChart() {
    if (ChartFever* chart = m_objChart.Get()) chart->SetItemLabelOn(!chart->GetItemLabelOn());
}

void ViewReportDetail::OnBtnShareCancel() {
    Navigation* nav = Navigation::current();
    // No picker opens while an earlier withdrawal is still being saved.
    if (!nav || m_bBusy) return;
    const ReportClinics clinics = ReportClinics::Of(*m_dataItem);
    if (clinics.Empty()) {
        nav->PushPopupAlert(Language::GetString("text_select_hospital_04"), {}, "",
                            Language::GetString("BTN_OK"));
        return;
    }
    PopupPicker::ItemList items;
    // Every clinic starts out ticked, and a tick means the share is kept. The ID and name travel
    // in the item's own bag, so the answer can be put together without reading the report again.
    for (int i = 0; i < clinics.Count(); ++i) {
        const std::string& id = clinics.Ids()[static_cast<size_t>(i)];
        items.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
            i, clinics.NameAt(i), true,
            HParams::Create().SetString("ID", id).SetString("NAME", clinics.NameAt(i))));
    }
    // The callback keeps the items created above and reads their ticks from them, not from the
    // list the picker passes back.
    const engine::Ref<ViewReportDetail> self(this);
    nav->PushPopupPicker(
        [self, items](PopupPicker::ResultCode a_code, const PopupPicker::ItemList&, const HParams&) {
            ViewReportDetail* v = self.Get();
            if (!v || a_code != PopupPicker::ResultCode::OK) return;
            std::vector<std::string> ids;
            std::vector<std::string> names;
            // Collects the clinics to keep and counts the others. With three clinics and one
            // unticked, two IDs and two names are kept and the question says 1. Unticking all of
            // them leaves both lists empty, which withdraws the report completely.
            int unticked = 0;
            for (const PopupPicker::ItemPtr& item : items) {
                if (!item) continue;
                if (!item->Check) {
                    ++unticked;
                    continue;
                }
                ids.push_back(item->Extra.GetString("ID").value_or(""));
                names.push_back(item->Extra.GetString("NAME").value_or(""));
            }
            // Nothing was unticked, so there is nothing to confirm or save.
            if (unticked == 0) return;
            std::string question = Language::GetString("text_select_hospital_05");
            HString::ReplaceAll(question, "[n]", std::to_string(unticked));
            Navigation* n = Navigation::current();
            if (!n) return;
            // The kept lists move into this second callback and from there into the coroutine,
            // which is why the lambda is mutable. The view is tested again because it may have
            // gone while the question was open.
            n->PushPopupAlert(
                question,
                [self, ids = std::move(ids), names = std::move(names)](PopupAlert::ResultCode a_answer,
                                                                       const HParams&) mutable {
                    ViewReportDetail* d = self.Get();
                    if (d && a_answer == PopupAlert::ResultCode::OK)
                        engine::Spawn(d->WithdrawAsync(std::move(ids), std::move(names)));
                },
                "", Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
        },
        items, 100, Language::GetString("text_select_hospital_03"), false, 1);
}

// Called only after a successful save. ViewReport reads the flag from the pushed view's Params, so
// setting it in this script's bag alone is not relied on.
void ViewReportDetail::SetModified() {
    Params.SetBool("MODIFIED", true);
    // The opener reads the result from the view's own bag when the screen closes.
    if (HView* view = ViewComponent.Get()) view->Params.SetBool("MODIFIED", true);
}

// Takes the clinics that remain, not the ones withdrawn. Both lists come by value because the
// coroutine outlives the popup callback that supplies them. The busy flag is tested again here,
// since the earlier test was made before two popups were answered.
engine::Task<void> ViewReportDetail::WithdrawAsync(std::vector<std::string> a_keepIds,
                                                   std::vector<std::string> a_keepNames) {
    const std::shared_ptr<DBFever> db = AppData::current().dbFever;
    if (!db || m_bBusy) co_return;
    const engine::Ref<ViewReportDetail> self(this);
    m_bBusy = true;
    HKeyValueDataNode::Ptr report = m_dataItem;
    // Copied before the write, because WriteTo changes the record in place and the old clinics are
    // needed again if saving fails.
    const ReportClinics before = ReportClinics::Of(*report);
    ReportClinics(std::move(a_keepIds), std::move(a_keepNames)).WriteTo(*report);
    const bool saved = co_await db->UpdateMDDataItemAsync(report);
    ViewReportDetail* v = self.Get();
    if (!v) co_return;
    // Cleared before the result is looked at, so a failed save can be tried again and the sync
    // below does not block another withdrawal.
    v->m_bBusy = false;
    if (!saved) {
        engine::Log::Error("ViewReportDetail: the report " + report->Key() + " could not be saved");
        // The screen keeps showing what is stored.
        before.WriteTo(*report);
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Language::GetString("COMMON_ERROR_ALERT_ERROR"), {}, "",
                                Language::GetString("BTN_OK"));
        co_return;
    }
    // UpdateView reads the clinics from the record just changed, so the share line and the cancel
    // button now follow the reduced list.
    v->SetModified();
    v->UpdateView();
    // The last step touches nothing of the view once it resumes, so the screen may close during
    // the sync without a further test.
    co_await DataSyncManager::current().TrySyncFeverDataAsync({});
}

VESKO_COMPONENT(ViewReportDetail, .Base<HDicObject>()
                                      .Field("ViewComponent", &ViewReportDetail::ViewComponent)
                                      .Method("OnInit", &ViewReportDetail::OnInit)
                                      .Method("OnBtnEscape", &ViewReportDetail::OnBtnEscape)
                                      .Method("OnBtnBack", &ViewReportDetail::OnBtnBack)
                                      .Method("OnBtnChart", &ViewReportDetail::OnBtnChart)
                                      .Method("OnBtnShareCancel", &ViewReportDetail::OnBtnShareCancel));

}  // namespace vesko
