/*
 * Lets the user choose which saved reports one clinic may see and writes only the differences
 * back. Opening reads the clinic from the bag, wires the buttons and fills the list; binding a row
 * leaves its starting tick and a reference to the row in the report's own bag. Confirming compares
 * the current ticks with those marks: a newly ticked report is exported, uploaded and saved, a
 * newly unticked one is only saved. One diary sync follows the loop and its answer picks the
 * closing message. While a confirmation runs, a flag holds back cancel, a second confirm and the
 * row buttons.
 */
#include "features/report/ViewReportShare.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "features/report/ReportClinics.h"
#include "features/report/ReportRows.h"
#include "features/report/ViewReport.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/KeyValueJsonWriter.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Url.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

constexpr const char* kFilesPart = "/Files/";

// A missing field and an empty one both read as "", so callers need to test for empty text only.
std::string FieldOf(const HKeyValueDataNode& a_node, const char* a_szKey) {
    const HKeyValueDataNode* f = a_node.FindChild(a_szKey);
    return f ? f->Value() : "";
}

// 00:00 of the stored day; none for a text that is no date.
std::optional<DateTime> DayOf(const HKeyValueDataNode& a_report, const char* a_szKey) {
    const std::optional<DateTime> day = HString::TryParseDateTime(FieldOf(a_report, a_szKey));
    if (!day) return std::nullopt;
    return DateTime(day->Year(), day->Month(), day->Day());
}

// None of the saved reports is still waiting to be sent. Another diary upload running while the share's own
// one waited may have sent them, leaving the share's nothing to send: they are on the server all the same.
// A report renumbered meanwhile was sent; a failed read counts as waiting.
engine::Task<bool> NoneLeftToSendAsync(std::shared_ptr<DBFever> a_db, std::vector<int64_t> a_ids) {
    // With no saved ids there is nothing the other upload could have sent, so the sync's refusal
    // stands.
    if (a_ids.empty()) co_return false;
    std::string list;
    // Joins the ids with commas, so 3 and 7 give "3,7". They are integers, so the text needs no
    // quoting in the query.
    for (const int64_t id : a_ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    auto read = a_db->SelectQueryAsync("_id", "where is_modified='Y' and _id in (" + list + ")", "md_data");
    const std::optional<HKeyValueData> waiting = co_await std::move(read);
    co_return waiting && waiting->Count() == 0;
}

// The clinic lists and child info a confirmation changes, put back on a report that was not saved. The file
// address stays: once a new file is up it is the report's file, and the old one may already be deleted.
struct SavedFields {
    explicit SavedFields(const HKeyValueDataNode& a_report) {
        for (const char* key : kKeys) values.push_back(FieldOf(a_report, key));
    }
    // Pairs values with kKeys by position, so both must keep the same order. A field that was
    // missing before comes back as an empty one.
    void Restore(HKeyValueDataNode& a_report) const {
        for (size_t i = 0; i < values.size(); ++i) a_report.SetChild(kKeys[i], values[i]);
    }
    static constexpr const char* kKeys[] = {"data_5", "data_6", "data_7"};
    std::vector<std::string> values;
};

}  // namespace

// The bag and the widget dictionary are taken first, because the steps below read Params, DicMarks
// and Texts. The list is filled last, once its row listener is in place.
void ViewReportShare::OnInit() {
    TakeBag();
    InitDicObject();
    if (const auto* row = Params.TryGet<HKeyValueDataNode::Ptr>(ReportRows::kRecordKey); row && *row)
        m_dataItem = *row;
    if (m_dataItem) {
        m_strHpid = FieldOf(*m_dataItem, "hpid");
        m_strDutyName = FieldOf(*m_dataItem, "dutyName");
    }
    // The screen still opens in this case: BindRow shows each row unticked when the id is empty,
    // and ConfirmAsync refuses to start.
    if (m_strHpid.empty() || m_strDutyName.empty())
        engine::Log::Warning("ViewReportShare: opened without a clinic id and name; nothing can be shared");

    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<HScrollRect>());
    if (!m_scrollRect) engine::Log::Error("ViewReportShare " + object().Path() + ": no list \"ScrollRect\"");

    popup_script::Wire(*this, "BtnCancel", &ViewReportShare::OnBtnCancel);
    popup_script::Wire(*this, "BtnOK", &ViewReportShare::OnBtnOK);

    if (engine::Text* info = Texts["TextInfo01"]) {
        std::string text = Language::GetString("text_share_report_01");
        HString::ReplaceAll(text, "[hospital]", m_strDutyName);
        info->SetText(text);
    }
    if (HScrollRect* list = m_scrollRect.Get()) {
        // The list holds a reference that is checked on each call, not a bare pointer, so a late
        // row update does nothing once this screen is gone.
        const engine::Ref<ViewReportShare> self(this);
        list->OnItemUpdate.AddListener([self](int a_nIndex, HScrollItem* a_row, engine::RectTransform*) {
            if (ViewReportShare* v = self.Get()) v->BindRow(a_nIndex, a_row);
        });
    }
    UpdateList();
}

// Takes the same path as the cancel button, so it too is ignored during a confirmation.
bool ViewReportShare::OnBtnEscape() {
    OnBtnCancel();
    return false;
}

// Also handed to the report editor as its callback. Rows are bound again from the stored clinic
// lists, so a tick changed but not yet confirmed does not survive the rebuild.
void ViewReportShare::UpdateList() {
    m_dataCur = AppData::current().DataCache.GetReportListCache("TMP", "", "order by date desc", true);
    if (m_dataCur.Count() == 0) {
        if (Navigation* nav = Navigation::current())
            nav->ShowToast(Language::GetString("text_share_report_04"), kToastSeconds);
        CloseView(ViewComponent.Get());
        return;
    }
    if (HScrollRect* list = m_scrollRect.Get()) list->UpdateList(m_dataCur.Count(), true, {}, kRowsPerFrame);
}

void ViewReportShare::BindRow(int a_nIndex, HScrollItem* a_row) {
    HKeyValueDataNode::Ptr report = ReportRows::Bind(a_row, a_nIndex, m_dataCur);
    if (!report) return;
    // Must come before the wiring and the DicMarks lookup below, which find the row's widgets by
    // name.
    a_row->InitDicObject();
    WireRow(*a_row);
    ReportRows::SetText(*a_row, ViewReport::RowText(*report));
    // An empty clinic id counts as not shared, without searching the report's list for "".
    const bool shared = !m_strHpid.empty() && ReportClinics::Of(*report).Contains(m_strHpid);
    if (HDicMark* mark = a_row->DicMarks["ToggleCheck"])
        if (ToggleButton* tick = mark->object().GetComponent<ToggleButton>()) tick->SetOn(shared);
    // The baseline for ConfirmAsync. A row that starts ticked stores true; if the user unticks it,
    // false against true marks the clinic for removal, while an untouched row compares equal and
    // is skipped.
    report->Params().SetBool(kCheckOrigin, shared);
    // Kept as a checked reference because the row object can go away before the report node does;
    // TickOf then finds nothing instead of a dead row.
    report->Params().Set(kScrollItem, engine::Ref<HScrollItem>(a_row));
}

void ViewReportShare::WireRow(HScrollItem& a_row) {
    ReportRows::Wire(
        *this, a_row,
        {{"BtnModify", &ViewReportShare::OnRowModify}, {"BtnSelect", &ViewReportShare::OnRowSelect}});
}

// Gives null when the report was never bound, when its row is gone, or when the row has no tick
// widget. ConfirmAsync leaves such a report as it is.
ToggleButton* ViewReportShare::TickOf(HKeyValueDataNode& a_report) {
    const auto* ref = a_report.Params().TryGet<engine::Ref<HScrollItem>>(kScrollItem);
    HScrollItem* row = ref ? ref->Get() : nullptr;
    if (!row) return nullptr;
    HDicMark* mark = row->DicMarks["ToggleCheck"];
    return mark ? mark->object().GetComponent<ToggleButton>() : nullptr;
}

// Passes no record, where OnRowModify passes the row's own.
void ViewReportShare::OnBtnAddReport() {
    ReportRows::OpenEditor(nullptr, ReportRows::WhileAlive(*this, &ViewReportShare::UpdateList));
}

// Runs the list over the reports already in m_dataCur, without reading the cache again and without
// changing any report.
void ViewReportShare::OnBtnDelete() {
    if (HScrollRect* list = m_scrollRect.Get()) list->UpdateList(m_dataCur.Count(), false, {}, kRowsPerFrame);
}

void ViewReportShare::OnBtnEditEnd() { OnBtnDelete(); }

void ViewReportShare::OnRowModify(HScrollItem* a_row) {
    HKeyValueDataNode::Ptr report = ReportRows::RecordOf(a_row);
    // Edits are ignored during a confirmation, which is changing and saving these same report
    // nodes.
    if (!report || m_bConfirming) return;
    ReportRows::OpenEditor(report, ReportRows::WhileAlive(*this, &ViewReportShare::UpdateList));
}

void ViewReportShare::OnRowSelect(HScrollItem* a_row) {
    HKeyValueDataNode::Ptr report = ReportRows::RecordOf(a_row);
    Navigation* nav = Navigation::current();
    if (!report || !nav || m_bConfirming) return;
    nav->PushView("ViewReportDetail", HParams::Create().SetObject(ReportRows::kRecordKey, report));
}

void ViewReportShare::OnBtnCancel() {
    if (m_bConfirming) return;
    CloseView(ViewComponent.Get());
}

void ViewReportShare::OnBtnOK() {
    // ConfirmAsync sets this flag before its first wait, and clears it again when it ends in a
    // message while the screen is still there.
    if (m_bConfirming) return;
    engine::Spawn(ConfirmAsync());
}

void ViewReportShare::SetResult(const char* a_szKey) {
    Params.SetBool(a_szKey, true);
    // The opener reads the results from the view's own bag when the screen closes.
    if (HView* view = ViewComponent.Get()) view->Params.SetBool(a_szKey, true);
}

// Hides the loading popup first, so each way out of the confirmation that shows a message also
// ends the loading state. Without a navigation nothing is shown and the screen stays open, since
// closing happens only in the popup's answer.
void ViewReportShare::Alert(const std::string& a_strMessage, bool a_bCloseAfter) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    nav->HidePopupLoading();
    const engine::Ref<ViewReportShare> self(this);
    nav->PushPopupAlert(
        a_strMessage,
        [self, a_bCloseAfter](PopupAlert::ResultCode, const HParams&) {
            // Closing waits for the user's answer, so the message is seen before the screen goes.
            // The screen may already be gone by then, hence the check.
            if (ViewReportShare* v = self.Get(); v && a_bCloseAfter) CloseView(v->ViewComponent.Get());
        },
        "", Language::GetString("BTN_OK"));
}

// A null child still gives all three members, each with an empty text, so the shape of data_7 does
// not depend on a child being selected.
std::string ViewReportShare::ChildInfoJson(const HKeyValueDataNode* a_child) {
    std::string out = "{";
    // The first name is the JSON key, the second the child's field; they differ for the photo.
    const std::pair<const char*, const char*> members[] = {
        {"name", "name"}, {"birthday", "birthday"}, {"baby_photo_url", "url_baby_photo"}};
    for (const auto& [key, field] : members) {
        // The opening brace is the one character present before the first member, so only later
        // members get a comma.
        if (out.size() > 1) out += ",";
        KeyValueJsonWriter::AppendString(out, key);
        out += ":";
        KeyValueJsonWriter::AppendString(out, a_child ? FieldOf(*a_child, field) : "");
    }
    return out + "}";
}

bool ViewReportShare::IsFileServerAddress(const std::string& a_strAddress,
                                          const std::string& a_strFileServer) {
    if (a_strAddress.empty() || a_strAddress.size() > kMaxFileAddressLength) return false;
    // The bytes are read as unsigned: with a signed char, bytes from 0x80 up would be negative and
    // be refused as if they were controls. Space is covered by the first test, DEL by the second.
    for (const unsigned char c : a_strAddress)
        if (c <= ' ' || c == 0x7f) return false;
    const engine::Url address = engine::Url::Parse(a_strAddress);
    const engine::Url server = engine::Url::Parse(a_strFileServer);
    // The origin says nothing about the path, so OldFileToDelete checks that separately.
    return !address.HasUserInfo() && !server.HasUserInfo() && address.SameOrigin(server);
}

std::optional<std::string> ViewReportShare::OldFileToDelete(const std::string& a_strAddress) {
    return OldFileToDelete(a_strAddress, Config::GetString("FILE_API_URL"));
}

std::optional<std::string> ViewReportShare::OldFileToDelete(const std::string& a_strAddress,
                                                            const std::string& a_strFileServer) {
    // Only a file of the file server this application uploads to is ever asked to go.
    if (!IsFileServerAddress(a_strAddress, a_strFileServer)) return std::nullopt;
    const size_t at = a_strAddress.find(kFilesPart);
    if (at == std::string::npos || at == 0) return std::nullopt;
    const std::string path = a_strAddress.substr(at);
    // The file server resolves the path itself; a stored or synced address must not pick another file.
    if (path.find('\\') != std::string::npos || path.find('%') != std::string::npos) return std::nullopt;
    // Walks the path one segment at a time. "/Files/../x" gives "", "Files" and then "..", which
    // is refused, while a name such as "a..b" passes because only a whole segment counts. At the
    // last segment find returns npos, min cuts it to the path's size, and start then moves past
    // the end and stops the loop.
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0) return std::nullopt;
        start = end + 1;
    }
    // An address ending in "/Files/Exported/a.pdf" becomes "./Files/Exported/a.pdf".
    return "." + path;
}

// Changes only the node: the new address is stored in data_4 and the caller must save the report
// afterwards. On false, data_4 still holds the old address.
engine::Task<bool> ViewReportShare::UploadAsync(HKeyValueDataNode::Ptr a_report) {
    const std::shared_ptr<DBFever> db = AppData::current().dbFever;
    const std::optional<DateTime> from = DayOf(*a_report, "data_1");
    const std::optional<DateTime> to = DayOf(*a_report, "data_2");
    if (!db || !from || !to) {
        engine::Log::Error("ViewReportShare: the report " + a_report->Key() + " has no readable period");
        co_return false;
    }
    // Read before the upload, because a successful one overwrites data_4.
    const std::string oldAddress = FieldOf(*a_report, "data_4");
    // The stored last day is cut to 00:00, so one day is added to take in all of it: a report from
    // 3 to 5 March is exported from 3 March 00:00 to 6 March 00:00.
    const std::string path = co_await db->ExportReportDetailDataAsync(
        AppData::current().DataCache.SelBabyID(), *from, to->AddDays(1));
    bool uploaded = false;
    if (!path.empty()) {
        const std::string reply = co_await ApiManager::current().UploadFileAsync(path, kUploadDir);
        // The export holds the child's name, birthday and entries: it is made for this upload only.
        std::error_code removeError;
        // Runs before the reply is looked at, so the file goes whether the upload worked or not.
        // The error code overload does not throw for a failed removal, which is logged and does
        // not undo the upload.
        std::filesystem::remove(path, removeError);
        if (removeError)
            engine::Log::Warning("ViewReportShare: the export file was not deleted: " +
                                 removeError.message());
        const std::vector<HString> urls = HString::ParsingXmlAllNodes(reply, "url");
        // A reply without a url gives an empty address, which the check below refuses; that case
        // ends as a failed upload without the log line about a wrong address.
        const std::string address = urls.empty() ? std::string() : urls.front().ToString();
        if (!urls.empty() && !IsFileServerAddress(address, Config::GetString("FILE_API_URL")))
            engine::Log::Error("ViewReportShare: the upload of report " + a_report->Key() +
                               " gave an address that is no file of the file server (" +
                               std::to_string(address.size()) + " characters); not shared");
        if (IsFileServerAddress(address, Config::GetString("FILE_API_URL"))) {
            a_report->SetChild("data_4", address);
            // Outlives a failed save: ConfirmAsync puts the clinic fields back but keeps this mark
            // and the new address, so confirming again saves the report without uploading it
            // twice.
            a_report->Params().SetBool(kUploaded, true);
            uploaded = true;
            // The old file is asked to go only once the new address is in place. The result of the
            // deletion is not looked at, and a previous address that fails the checks does not
            // make the upload fail.
            if (!oldAddress.empty()) {
                if (const std::optional<std::string> old = OldFileToDelete(oldAddress))
                    co_await ApiManager::current().DeleteFiles(*old);
                else
                    engine::Log::Warning("ViewReportShare: the previous file address of report " +
                                         a_report->Key() + " names no file of the file server; kept");
            }
        }
    }
    co_await engine::Seconds{kUploadPauseSeconds};
    co_return uploaded;
}

// The screen can be closed during any wait. Once a wait has ended, self must be checked before a
// member is used, and a coroutine that finds it empty just returns.
engine::Task<void> ViewReportShare::ConfirmAsync() {
    const engine::Ref<ViewReportShare> self(this);
    const std::shared_ptr<DBFever> db = AppData::current().dbFever;
    Navigation* nav = Navigation::current();
    if (!nav || !db) co_return;
    // Without the clinic's id and name a report would be shared with nobody in particular.
    if (m_strHpid.empty() || m_strDutyName.empty() || !HUtil::IsConnectedInternet()) {
        Alert(Language::GetString("text_select_hospital_07"), false);
        co_return;
    }
    // Every later return that leaves the screen alive has to clear this flag, or cancel, confirm
    // and the row buttons would stay blocked.
    m_bConfirming = true;
    nav->ShowPopupLoading(Language::GetString("text_select_hospital_08"), kLoadingCloseSeconds);
    const std::string hpid = m_strHpid, dutyName = m_strDutyName;
    const std::string childInfo = ChildInfoJson(AppData::current().DataCache.SelBabyData().get());
    // Held here: a report edited from a row meanwhile replaces the list, not these nodes.
    std::vector<HKeyValueDataNode::Ptr> reports;
    for (int i = 0; i < m_dataCur.Count(); ++i)
        if (HKeyValueDataNode::Ptr r = m_dataCur[i]) reports.push_back(r);
    std::vector<int64_t> savedIds;

    for (const HKeyValueDataNode::Ptr& report : reports) {
        // A report without a built row shows no tick to compare, so it is neither shared nor
        // withdrawn.
        const ToggleButton* tick = TickOf(*report);
        if (!tick) continue;
        const bool ticked = tick->On();
        if (ticked == report->Params().GetBool(kCheckOrigin)) continue;
        // Must be taken before data_7 and the clinic lists are written below, or Restore would put
        // back the changed values.
        const SavedFields before(*report);
        report->SetChild("data_7", childInfo);
        ReportClinics clinics = ReportClinics::Of(*report);
        if (ticked) {
            clinics.Append(hpid, dutyName);
            clinics.WriteTo(*report);
            if (!report->Params().GetBool(kUploaded)) {
                const bool uploaded = co_await UploadAsync(report);
                if (!self.Get()) co_return;
                // One failure ends the whole run. With three newly ticked reports and the second
                // failing, the first stays saved, the third is not touched, and the sync below is
                // not reached.
                if (!uploaded) {
                    before.Restore(*report);
                    m_bConfirming = false;
                    Alert(Language::GetString("text_select_hospital_07"), false);
                    co_return;
                }
            }
        } else {
            // Unticking withdraws only this clinic. The uploaded file and its address stay, since
            // other clinics on the list may still use them.
            clinics.Remove(hpid);
            clinics.WriteTo(*report);
        }
        // Comes after the upload, so the saved row already holds the new file address.
        const bool saved = co_await db->UpdateMDDataItemAsync(report);
        if (!self.Get()) co_return;
        if (!saved) {
            // Reported as the failure it is: nothing after it is shared on the strength of this one.
            engine::Log::Error("ViewReportShare: the report " + report->Key() + " could not be saved");
            before.Restore(*report);
            m_bConfirming = false;
            Alert(Language::GetString("text_select_hospital_07"), false);
            co_return;
        }
        // Set after each save rather than at the end, so the opener learns of the change even if a
        // later report fails.
        SetResult("MODIFIED");
        if (const std::optional<int64_t> id = DBFever::ParseId(FieldOf(*report, "_id")))
            savedIds.push_back(*id);
    }

    // Starts as false, so a sync that ends without calling back counts as not accepted. The
    // callback shares ownership of the value instead of pointing into this coroutine.
    auto accepted = std::make_shared<bool>(false);
    DataSyncManager::BoolCallback onSynced = [accepted](bool a_bAccepted) { *accepted = a_bAccepted; };
    // Named, not a temporary of the co_await: this compiler destroys such temporaries twice.
    auto sync = DataSyncManager::current().TrySyncFeverDataAsync(std::move(onSynced));
    co_await std::move(sync);
    // A refusal may only mean that there was nothing left to send, so the diary is asked before a
    // failure is reported. Only locals are used between the two waits, which is why self is
    // checked once, after both.
    if (!*accepted) {
        auto check = NoneLeftToSendAsync(db, std::move(savedIds));
        *accepted = co_await std::move(check);
    }
    ViewReportShare* v = self.Get();
    if (!v) co_return;
    // Set whatever the sync answered, because the reports are already saved in the diary by now;
    // only the message differs.
    v->SetResult("BTN_OK");
    v->Alert(Language::GetString(*accepted ? "text_select_hospital_09" : "text_select_hospital_06"), true);
    v->m_bConfirming = false;
}

// Lists the methods that can be reached by name. The row handlers are missing here because WireRow
// binds them by member pointer.
VESKO_COMPONENT(ViewReportShare, .Base<HDicObject>()
                                     .Field("ViewComponent", &ViewReportShare::ViewComponent)
                                     .Method("OnInit", &ViewReportShare::OnInit)
                                     .Method("OnBtnEscape", &ViewReportShare::OnBtnEscape)
                                     .Method("OnBtnCancel", &ViewReportShare::OnBtnCancel)
                                     .Method("OnBtnOK", &ViewReportShare::OnBtnOK)
                                     .Method("OnBtnAddReport", &ViewReportShare::OnBtnAddReport)
                                     .Method("OnBtnDelete", &ViewReportShare::OnBtnDelete)
                                     .Method("OnBtnEditEnd", &ViewReportShare::OnBtnEditEnd));

}  // namespace vesko
