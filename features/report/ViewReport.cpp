/*
 * Shows the stored reports as list rows and answers the buttons of the screen and of each row.
 * UpdateList puts the cached report list in m_dataCur and hands the list its count; the list then
 * asks for rows through OnItemUpdate, and BindRow finds the record by index, wires the row's
 * buttons and fills its text and mode. Editing, sharing, deleting and the detail screen all lead
 * back to UpdateList once something may have changed. Popups, pushed views and the deletion can
 * outlast this screen, so their callbacks hold an engine::Ref and test it before they touch the
 * view.
 */
#include "features/report/ViewReport.h"

#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/device/push/FirebaseManager.h"
#include "features/report/ReportClinics.h"
#include "features/report/ReportRows.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// An absent field reads as an empty string, so callers can join fields without a check but cannot
// tell absent from empty. The empty string is static because a reference to it is returned.
const std::string& Field(const HKeyValueDataNode& a_report, const char* a_szKey) {
    static const std::string s_empty;
    const HKeyValueDataNode* f = a_report.FindChild(a_szKey);
    return f ? f->Value() : s_empty;
}

}  // namespace

void ViewReport::OnInit() {
    TakeBag();
    InitDicObject();
    FirebaseManager::LogEvent("P_ComprehensiveReport");

    m_selectEditMode.Reset(object().GetComponent<HSelector>());
    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<HScrollRect>());
    if (!m_scrollRect) engine::Log::Error("ViewReport " + object().Path() + ": no list \"ScrollRect\"");

    popup_script::Wire(*this, "BtnBack", &ViewReport::OnBtnBack);
    popup_script::Wire(*this, "BtnDelete", &ViewReport::OnBtnDelete);
    popup_script::Wire(*this, "BtnEditEnd", &ViewReport::OnBtnEditEnd);
    popup_script::Wire(*this, "BtnAddReport", &ViewReport::OnBtnAddReport);
    popup_script::Wire(*this, "BtnShareReport", &ViewReport::OnBtnShareReport);

    // The number the clinic edition shows beside the child's name; a child the server has not numbered yet
    // (a local id, 0 or below) has none a clinic could see, so none is shown.
    if (engine::Text* title = Texts["TextShareReportTitle"]) {
        const int64_t child = AppData::current().DataCache.SelBabyID();
        std::string text = Language::GetString("text_share_report_11");
        if (child > 0)
            text += " (" + Language::GetString("text_user_no") + " : " + std::to_string(child) + ")";
        title->SetText(text);
    }

    // Rows get their text and buttons only through this listener, so it has to be attached before
    // the first UpdateList below. It goes through a Ref, so an update that arrives after the
    // screen is gone does nothing.
    if (HScrollRect* list = m_scrollRect.Get()) {
        const engine::Ref<ViewReport> self(this);
        list->OnItemUpdate.AddListener([self](int a_nIndex, HScrollItem* a_row, engine::RectTransform*) {
            if (ViewReport* v = self.Get()) v->BindRow(a_nIndex, a_row);
        });
    }
    // Set before the rows are requested, since each row copies the current mode when it is bound.
    SetMode(kModeNormal);
    UpdateList();
}

// The back key takes the same path as the back button, including the step out of delete mode.
bool ViewReport::OnBtnEscape() {
    OnBtnBack();
    return false;
}

// Without a selector the screen counts as being in normal mode, so OnBtnBack then closes it at
// once.
int ViewReport::Mode() const {
    const HSelector* mode = m_selectEditMode.Get();
    return mode ? mode->SelectorIndex : kModeNormal;
}

// Switches the screen's selector first and then the rows already in the list. The rows are given
// Mode() rather than the argument, so that without a screen selector they stay in normal mode
// together with the screen. Rows bound later take the mode from UpdateListItem.
void ViewReport::SetMode(int a_nMode) {
    if (HSelector* mode = m_selectEditMode.Get()) mode->Select(a_nMode);
    HScrollRect* list = m_scrollRect.Get();
    if (!list) return;
    for (const engine::Ref<HScrollItem>& ref : list->ItemList())
        if (HScrollItem* row = ref.Get())
            if (HSelector* rowMode = row->object().GetComponent<HSelector>()) rowMode->Select(Mode());
}

void ViewReport::UpdateList() {
    AppDataCache& cache = AppData::current().DataCache;
    // m_dataCur is replaced before the list learns the new count, because BindRow looks records up
    // in it by row index. In the other order a row could be bound to a record of the previous
    // reading.
    m_dataCur = cache.GetReportListCache("TMP", "", "order by date desc", true);
    if (HScrollRect* list = m_scrollRect.Get()) list->UpdateList(m_dataCur.Count(), true, {}, kRowsPerFrame);
}

void ViewReport::BindRow(int a_nIndex, HScrollItem* a_row) {
    HKeyValueDataNode::Ptr report = ReportRows::Bind(a_row, a_nIndex, m_dataCur);
    // With no record for this index the row is left as it is, neither wired nor filled.
    if (!report) return;
    WireRow(*a_row);
    UpdateListItem(*a_row, report);
}

void ViewReport::WireRow(HScrollItem& a_row) {
    ReportRows::Wire(*this, a_row,
                     {{"BtnModify", &ViewReport::OnRowModify},
                      {"BtnDelete", &ViewReport::OnRowDelete},
                      {"BtnSelect", &ViewReport::OnRowSelect}});
}

// A null report blanks the text, but the row still follows the current mode.
void ViewReport::UpdateListItem(HScrollItem& a_row, const HKeyValueDataNode::Ptr& a_report) {
    ReportRows::SetText(a_row, a_report ? RowText(*a_report) : "");
    if (HSelector* rowMode = a_row.object().GetComponent<HSelector>()) rowMode->Select(Mode());
}

// One clinic takes the singular text; more take the plural one, which gets the first clinic's name
// and the number of the others. With three clinics [hospital_name] becomes the first name and [n]
// becomes 2.
std::string ViewReport::ClinicLine(const HKeyValueDataNode& a_report) {
    const ReportClinics clinics = ReportClinics::Of(a_report);
    if (clinics.Empty()) return "";
    std::string line =
        Language::GetString(clinics.Count() == 1 ? "text_share_report_03" : "text_share_report_03s");
    HString::ReplaceAll(line, "[hospital_name]", clinics.NameAt(0));
    HString::ReplaceAll(line, "[n]", std::to_string(clinics.Count() - 1));
    return line;
}

std::string ViewReport::RowText(const HKeyValueDataNode& a_report) {
    // The title, the dates and the clinics' names are data: they show as typed between the tags.
    std::string text = engine::EscapeRichText(Field(a_report, "data_3") + "\n" + Field(a_report, "data_1") +
                                              " ~ " + Field(a_report, "data_2"));
    // The clinic line is escaped apart from the tags put around it: escaping the joined string
    // would show the colour and size tags as text. A report shared with no clinic gets no extra
    // line break either.
    const std::string line = ClinicLine(a_report);
    if (!line.empty())
        text += "\n<color=#FFFFFF><size=35>" + engine::EscapeRichText(line) + "</size></color>";
    return text;
}

// In delete mode the first press only returns to normal mode, and a second one closes the screen.
void ViewReport::OnBtnBack() {
    if (Mode() == kModeDelete) {
        SetMode(kModeNormal);
        return;
    }
    CloseView(ViewComponent.Get());
}

void ViewReport::OnBtnDelete() { SetMode(kModeDelete); }
void ViewReport::OnBtnEditEnd() { SetMode(kModeNormal); }

// A null record opens the editor without an existing report, where OnRowModify passes the row's
// own. Both give UpdateList as the callback, tied to this view's lifetime.
void ViewReport::OnBtnAddReport() {
    ReportRows::OpenEditor(nullptr, ReportRows::WhileAlive(*this, &ViewReport::UpdateList));
}

void ViewReport::OnBtnShareReport() {
    Navigation* nav = Navigation::current();
    HView* choice = nav ? nav->PushView("ViewReportSelectHospital", HParams::Create()) : nullptr;
    if (!choice) return;
    // The list is read again only if the closed view left MODIFIED in its bag, so backing out
    // without a change costs no reload.
    const engine::Ref<ViewReport> self(this);
    // The listener runs inside the closing view's own destruction, where its bag is still whole.
    choice->OnViewWillClose.AddListener([self, choice] {
        ViewReport* v = self.Get();
        if (v && choice->Params.GetBool("MODIFIED")) v->UpdateList();
    });
}

void ViewReport::OnRowModify(HScrollItem* a_row) {
    if (HKeyValueDataNode::Ptr report = ReportRows::RecordOf(a_row))
        ReportRows::OpenEditor(report, ReportRows::WhileAlive(*this, &ViewReport::UpdateList));
}

void ViewReport::OnRowDelete(HScrollItem* a_row) {
    HKeyValueDataNode::Ptr report = ReportRows::RecordOf(a_row);
    Navigation* nav = Navigation::current();
    if (!report || !nav) return;
    // The question's callback keeps the record itself, not the row or its index. A reload that
    // binds the row to another report while the popup is open therefore cannot change which report
    // is deleted.
    const engine::Ref<ViewReport> self(this);
    nav->PushPopupAlert(
        Language::GetString("really_delete"),
        [self, report](PopupAlert::ResultCode a_code, const HParams&) {
            ViewReport* v = self.Get();
            if (v && a_code == PopupAlert::ResultCode::OK) engine::Spawn(v->DeleteAsync(report));
        },
        Language::GetString("warning"), Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
}

// The report is taken by value so that it lives in the coroutine's frame across the await. The Ref
// is made before suspending, because the screen may be closed while the deletion runs and its
// members must not be used after that without a test. The local shared pointer likewise keeps the
// diary alive until the call returns.
engine::Task<void> ViewReport::DeleteAsync(HKeyValueDataNode::Ptr a_report) {
    const engine::Ref<ViewReport> self(this);
    const std::shared_ptr<DBFever> db = AppData::current().dbFever;
    if (!db) co_return;
    const bool deleted = co_await db->DeleteMDDataItemAsync(a_report);
    if (!deleted) engine::Log::Error("ViewReport: the report " + a_report->Key() + " could not be deleted");
    // Runs after a failed deletion too, so the rows are rebuilt from the cache whichever way it
    // ended.
    if (ViewReport* v = self.Get()) v->UpdateList();
}

void ViewReport::OnRowSelect(HScrollItem* a_row) {
    HKeyValueDataNode::Ptr report = ReportRows::RecordOf(a_row);
    Navigation* nav = Navigation::current();
    HView* detail = report && nav ? nav->PushView("ViewReportDetail",
                                                  HParams::Create().SetObject(ReportRows::kRecordKey, report))
                                  : nullptr;
    if (!detail) return;
    const engine::Ref<ViewReport> self(this);
    // The detail screen sets MODIFIED after a clinic share has been withdrawn, which changes the
    // clinic line in this list; otherwise the rows are left alone.
    detail->OnViewWillClose.AddListener([self, detail] {
        ViewReport* v = self.Get();
        if (v && detail->Params.GetBool("MODIFIED")) v->UpdateList();
    });
}

VESKO_COMPONENT(ViewReport, .Base<HDicObject>()
                                .Field("ViewComponent", &ViewReport::ViewComponent)
                                .Method("OnInit", &ViewReport::OnInit)
                                .Method("OnBtnEscape", &ViewReport::OnBtnEscape)
                                .Method("OnBtnBack", &ViewReport::OnBtnBack)
                                .Method("OnBtnDelete", &ViewReport::OnBtnDelete)
                                .Method("OnBtnEditEnd", &ViewReport::OnBtnEditEnd)
                                .Method("OnBtnAddReport", &ViewReport::OnBtnAddReport)
                                .Method("OnBtnShareReport", &ViewReport::OnBtnShareReport));

}  // namespace vesko
