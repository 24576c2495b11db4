/*
 * Shows a clinic's patients in pane 0, the chosen patient's reports in pane 1 and the chosen
 * report in pane 2. A server refresh downloads the share table, and the first two panes are then
 * read from the local database page by page. Restarting a pane raises its generation number; a
 * request carries the number it started with and drops its result when the number has moved on.
 * Otherwise it merges the rows and rebuilds the list, whose completion callback allows the next
 * page. Coroutines and listeners hold a Ref to the screen and ask it again whenever they resume,
 * since the screen may have closed.
 */
#include "features/clinic/ViewReportH.h"

#include <optional>
#include <utility>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/DataSyncManagerH.h"
#include "features/clinic/ShareRows.h"
#include "features/home/chart/ChartFeverH.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

const std::string& Field(const HKeyValueDataNode& a_row, const char* a_szKey) {
    static const std::string s_empty;
    const HKeyValueDataNode* node = a_row.FindChild(a_szKey);
    return node ? node->Value() : s_empty;
}

HColorSelector* SelectorOf(HScrollItem& a_row) {
    if (HColorSelector* own = a_row.object().GetComponent<HColorSelector>()) return own;
    return a_row.object().GetComponentInChildren<HColorSelector>(true);
}

// The row's click runs only the given handler.
void OnRowClick(HScrollItem& a_row, std::function<void()> a_handler) {
    engine::Button* button = a_row.object().GetComponent<engine::Button>();
    if (!button) button = a_row.object().GetComponentInChildren<engine::Button>(true);
    if (!button) return;
    // A row that is bound again would otherwise keep its earlier handlers and select the earlier
    // entries too.
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener(std::move(a_handler));
}

// Rows that are gone leave empty Refs behind, which are passed over.
void SelectAll(std::vector<engine::Ref<HColorSelector>>& a_selectors, int a_nIndex) {
    for (const engine::Ref<HColorSelector>& ref : a_selectors)
        if (HColorSelector* s = ref.Get()) s->Select(a_nIndex);
}

}  // namespace

void ViewReportH::OnInit() {
    TakeBag();
    m_appData = &AppDataH::current();
    InitDicObject();
    // The place in this array is the pane number used throughout: "ScrollRect02" is pane 1.
    static const char* const kLists[] = {"ScrollRect01", "ScrollRect02", "ScrollRect03"};
    for (size_t i = 0; i < m_scrollRect.size(); ++i) {
        if (HDicMark* mark = DicMarks[kLists[i]])
            m_scrollRect[i].Reset(mark->object().GetComponent<HScrollRect>());
        if (!m_scrollRect[i]) engine::Log::Error("ViewReportH: no list \"" + std::string(kLists[i]) + "\"");
    }
    const engine::Ref<ViewReportH> self(this);
    if (engine::InputField* field = InputFields["InputSearch"]) {
        m_ifSearch.Reset(field);
        field->onEndEdit().AddListener([self](std::string) {
            if (ViewReportH* v = self.Get()) v->OnBtnSearch();
        });
    }
    popup_script::Wire(*this, "BtnRefresh", &ViewReportH::OnBtnRefresh);
    popup_script::Wire(*this, "BtnCapture", &ViewReportH::OnBtnCapture);
    popup_script::Wire(*this, "BtnSearch", &ViewReportH::OnBtnSearch);
    popup_script::Wire(*this, "BtnLogout", &ViewReportH::OnBtnLogout);
    if (HScrollRect* patients = list(0)) {
        patients->OnItemUpdate.AddListener([self](int a_nIndex, HScrollItem* a_row, engine::RectTransform*) {
            if (ViewReportH* v = self.Get()) v->BindPatientRow(a_nIndex, a_row);
        });
        patients->OnScrollBottom.AddListener([self] {
            if (ViewReportH* v = self.Get()) v->NextPage(0);
        });
    }
    if (HScrollRect* reports = list(1)) {
        reports->OnItemUpdate.AddListener([self](int a_nIndex, HScrollItem* a_row, engine::RectTransform*) {
            if (ViewReportH* v = self.Get()) v->BindReportRow(a_nIndex, a_row);
        });
        reports->OnScrollBottom.AddListener([self] {
            if (ViewReportH* v = self.Get()) v->NextPage(1);
        });
        // Until a patient is chosen the list has nothing to load; it says where its rows come from.
        ListStateMessage::Prompt(&reports->object(), kChoosePatientKey);
    }
    InitLayout03();
    // Comes after the lists have their listeners, because the rows it loads are filled in through
    // OnItemUpdate.
    engine::Spawn(RefreshServerData());
    // Remembered here so that the first Update does not take the starting size for a change.
    if (const engine::Engine* e = engine::Engine::current())
        m_vtBeforeScreenSize = {static_cast<float>(e->screen().width),
                                static_cast<float>(e->screen().height)};
    ApiManagerH::current().ReportStatistics("ViewReportH", "VIEW", 1);
}

// The pane is 0 to 2; null when the template has no such list, so callers test the result.
HScrollRect* ViewReportH::list(int a_nPane) const { return m_scrollRect[static_cast<size_t>(a_nPane)].Get(); }

void ViewReportH::Update() {
    // Null until OnInit has run; frames before that have nothing to work with.
    if (!m_appData) return;
    if (engine::Input* input = engine::Input::Current()) {
        // Both in one frame: the refresh only.
        if (input->GetKeyDown(engine::KeyCode::F5))
            OnBtnRefresh();
        else if (input->GetKeyDown(engine::KeyCode::F2))
            OnBtnCapture();
    }
    const engine::Engine* e = engine::Engine::current();
    if (!e) return;
    const std::array<float, 2> size{static_cast<float>(e->screen().width),
                                    static_cast<float>(e->screen().height)};
    // The same screen size converts to the same floats, so exact comparison reports real changes
    // only, and the lists are laid out again once per change instead of each frame.
    if (size != m_vtBeforeScreenSize) {
        m_vtBeforeScreenSize = size;
        ++m_nLayoutSwitches;
        for (const engine::Ref<HScrollRect>& ref : m_scrollRect)
            if (HScrollRect* l = ref.Get()) l->ContentsLayoutOn(3);
    }
}

void ViewReportH::Alert(const char* a_szKey) {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Language::GetString(a_szKey), {}, "", Language::GetString("BTN_OK"));
}

// ---- server refresh ----

void ViewReportH::OnBtnRefresh() { engine::Spawn(RefreshServerData()); }

engine::Task<void> ViewReportH::RefreshServerData() {
    // One download at a time: a second tap or F5 is ignored until the flag falls at the end.
    if (m_bRefreshingServerData) co_return;
    m_bRefreshingServerData = true;
    const engine::Ref<ViewReportH> self(this);
    if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", 10.0f);
    auto download = DataSyncManagerH::current().GetHospitalShareAsync();
    const bool fetched = co_await download;
    ViewReportH* v = self.Get();
    if (!v) co_return;
    // The time says when the lists last matched the server: a failed download leaves the earlier one.
    if (engine::Text* text = v->Texts["TextRefreshTime"]; text && fetched)
        text->SetText(Language::GetString("text_refresh_time") + " : " +
                      HString::ToDateTimeToA(HTime::Now()));
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
    // After the loading popup is hidden, because this shows one of its own for the list. It runs
    // after a failed download too and then shows what the database already holds.
    v->RefreshList01();
    v->m_bRefreshingServerData = false;
}

// ---- patients ----

void ViewReportH::OnBtnSearch() {
    // The text is fixed here and used for the following pages as well, so typing on without
    // searching does not mix two searches in one list.
    m_strSearch = m_ifSearch ? m_ifSearch->text() : std::string();
    RefreshList01();
}

void ViewReportH::RefreshList01() {
    // Raised before anything is cleared, so that a request still running cannot add its rows to
    // the new list. The selected patient is kept, and its row is highlighted again when it is
    // bound.
    ++m_nGeneration[0];
    m_dataList01 = HKeyValueData();
    m_dataGroupByPatient = HKeyValueData();
    m_bSelectItemsAll[0] = false;
    // Reading from here on: scrolling to the top must not ask for a page of its own.
    m_bRequestingList[0] = true;
    m_nSelectCountCur[0] = 0;
    if (HScrollRect* l = list(0)) l->ScrollToTop();
    m_ltData01ItemSel.clear();
    StartRequest(0);
}

void ViewReportH::StartRequest(int a_nPane) {
    const size_t i = static_cast<size_t>(a_nPane);
    m_bRequestingList[i] = true;
    if (a_nPane == 0) {
        if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", 10.0f);
        // Generation, offset and search text go in by value: the request keeps what it was started
        // with while the members may change during the read.
        engine::Spawn(RequestList01(m_nGeneration[i], m_nSelectCountCur[i], m_strSearch));
    } else if (a_nPane == 1) {
        engine::Spawn(RequestList02(m_nGeneration[i], m_nSelPatientID, m_nSelectCountCur[i]));
    } else {
        engine::Spawn(RequestList03(m_nGeneration[i]));
    }
}

engine::Task<void> ViewReportH::RequestList01(int a_nGeneration, int a_nOffset, std::string a_strSearch) {
    const engine::Ref<ViewReportH> self(this);
    const int generation = a_nGeneration;
    const bool first = a_nOffset == 0;
    auto read = ShareRows::ReadPageAsync(
        m_appData->dbFever, ShareRows::Patients(m_appData->user.UserID, a_strSearch), a_nOffset, a_strSearch);
    ShareRows::Page page = co_await read;
    ViewReportH* v = self.Get();
    if (!v) co_return;
    if (generation != v->m_nGeneration[0]) {
        ++v->m_nDropped[0];
        // A newer search or refresh owns the pane (and its loading popup).
        if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
        co_return;
    }
    for (const HKeyValueDataNode::Ptr& row : page.rows) {
        ShareRows::CopyShareData(*row);
        const std::string& baby = Field(*row, "baby_id");
        // Rows come newest first, so the first row of a child becomes its entry in the patient
        // list and older ones only join its group. Rows for children 7, 7 and 9 give two patients,
        // with two reports grouped under 7. Each place gets its own clone, as the row stands under
        // a different key in each.
        if (!v->m_dataList01.ContainsKey(baby)) v->m_dataList01.SetChild(baby, row->AllocClone());
        v->m_dataGroupByPatient.GetChild(baby)->SetChild(Field(*row, "data_id"), row->AllocClone());
    }
    if (page.bEnd) v->m_bSelectItemsAll[0] = true;
    // The offset counts table rows, not patients: 640 rows read may add only 30 patients, yet the
    // next page must start 640 rows further on.
    v->m_nSelectCountCur[0] += page.scanned;
    v->UpdateList01(first);
}

void ViewReportH::UpdateList01(bool a_bFirst) {
    HScrollRect* l = list(0);
    const engine::Ref<ViewReportH> self(this);
    const int generation = m_nGeneration[0];
    // Runs when the list has built its rows, so scrolling cannot ask for a page before that. A
    // callback of an older generation takes its loading popup down but leaves the flag, which by
    // then belongs to the newer request.
    auto done = [self, generation] {
        if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
        ViewReportH* v = self.Get();
        if (v && generation == v->m_nGeneration[0]) v->m_bRequestingList[0] = false;
    };
    // Without a list nobody would call back; the popup would stay and the pane would remain marked
    // as busy.
    if (!l) {
        done();
        return;
    }
    l->UpdateList(m_dataList01.Count(), a_bFirst, done, kRowsPerFrame);
    ListStateMessage::Loaded(&l->object(), m_dataList01.Count());
}

void ViewReportH::BindPatientRow(int a_nIndex, HScrollItem* a_row) {
    // The list can ask for a row it still shows after a refresh has emptied the data.
    if (!a_row || a_nIndex < 0 || a_nIndex >= m_dataList01.Count()) return;
    const HKeyValueDataNode::Ptr entry = m_dataList01[a_nIndex];
    if (!entry) return;
    const int baby = HString::ToAtoi(Field(*entry, "baby_id"));
    engine::Object& row = a_row->object();
    if (engine::Object* photo = row.Find("InnerArea/PhotoArea/ImgPhoto")) {
        const std::string& url = Field(*entry, "baby_photo_url");
        if (!url.empty()) {
            const engine::Ref<engine::Image> image(photo->GetComponent<engine::Image>());
            const engine::Ref<ViewReportH> self(this);
            // The lambda captures nothing and takes its values as parameters, because those are
            // copied into the coroutine and live as long as it does. Captures would die with the
            // temporary lambda while the photo is still loading.
            engine::Spawn([](engine::Ref<engine::Image> a_image, engine::Ref<ViewReportH> a_self,
                             std::string a_strUrl) -> engine::Task<void> {
                auto load = HResLoader::LoadSpriteAsync(a_strUrl, true);
                engine::SpriteHandle sprite = co_await load;
                // A photo that does not load keeps the default picture.
                if (sprite && a_self.Get())
                    if (engine::Image* i = a_image.Get()) i->SetSprite(std::move(sprite));
            }(image, self, url));
        }
    }
    if (engine::Object* info = row.Find("InnerArea/TextUserInfo"))
        if (engine::Text* text = info->GetComponent<engine::Text>())
            text->SetPlainText(Field(*entry, "baby_name") + "\n(" + Field(*entry, "baby_id") + ")\n" +
                               Field(*entry, "baby_birthday") + "\n" +
                               ShareRows::PatientAgeText(Field(*entry, "baby_birthday"), HTime::Now()));
    // SelectPatient finds the row to highlight by this id.
    a_row->Params.SetInt("BABY_ID", baby);
    const engine::Ref<ViewReportH> self(this);
    OnRowClick(*a_row, [self, baby] {
        if (ViewReportH* v = self.Get()) v->SelectPatient(baby);
    });
    if (HColorSelector* selector = SelectorOf(*a_row)) {
        // A row scrolled back into view or built anew must show the selection again, since
        // SelectPatient only touches rows bound at that time.
        selector->Select(baby == m_nSelPatientID ? 1 : 0);
        m_ltData01ItemSel.emplace_back(selector);
    }
}

void ViewReportH::SelectPatient(int a_nBabyID) {
    // Choosing the same patient again would throw away the loaded reports and the chosen one for
    // nothing.
    if (a_nBabyID == m_nSelPatientID) return;
    m_nSelPatientID = a_nBabyID;
    SelectAll(m_ltData01ItemSel, 0);
    for (const engine::Ref<HColorSelector>& ref : m_ltData01ItemSel) {
        HColorSelector* s = ref.Get();
        if (!s) continue;
        // Matched by the id the row carries now, not by its place in the vector, as a row may have
        // been bound to another patient since it was added.
        const HScrollItem* row = s->object().GetComponentInParent<HScrollItem>();
        if (row && row->Params.TryGet<int>("BABY_ID") && row->Params.GetInt("BABY_ID") == a_nBabyID)
            s->Select(1);
    }
    RefreshList02();
}

// ---- reports of the selected patient ----

void ViewReportH::RefreshList02() {
    ++m_nGeneration[1];
    const std::string baby = std::to_string(m_nSelPatientID);
    // Starts with the rows the patient pane has gathered for this child; the request reads on from
    // their count.
    m_dataList02 = HKeyValueData(m_dataGroupByPatient.GetChild(baby));
    m_selDataList02.reset();
    m_bSelectItemsAll[1] = false;
    m_bRequestingList[1] = true;
    m_nSelectCountCur[1] = m_dataList02.Count();
    if (HScrollRect* l = list(1)) {
        l->ScrollToTop();
        ListStateMessage::Hide(&l->object());
    }
    m_ltData02ItemSel.clear();
    StartRequest(1);
}

engine::Task<void> ViewReportH::RequestList02(int a_nGeneration, int a_nBabyID, int a_nOffset) {
    const engine::Ref<ViewReportH> self(this);
    const int generation = a_nGeneration;
    const int baby = a_nBabyID;
    // The empty search lets each row through Matches and keeps the statements at kPageSize rows.
    auto read = ShareRows::ReadPageAsync(m_appData->dbFever, ShareRows::Reports(m_appData->user.UserID, baby),
                                         a_nOffset, "");
    ShareRows::Page page = co_await read;
    ViewReportH* v = self.Get();
    if (!v) co_return;
    // Another patient was chosen or the pane restarted meanwhile. There is no popup to take down,
    // since this pane's requests show none.
    if (generation != v->m_nGeneration[1]) {
        ++v->m_nDropped[1];
        co_return;
    }
    // The rows go into the child's own group, so they are at hand when the child is chosen again
    // later, until the patient list is reloaded.
    HKeyValueDataNode::Ptr group = v->m_dataGroupByPatient.GetChild(std::to_string(baby));
    for (const HKeyValueDataNode::Ptr& row : page.rows) {
        ShareRows::CopyShareData(*row);
        group->SetChild(Field(*row, "data_id"), row);
    }
    if (page.bEnd) v->m_bSelectItemsAll[1] = true;
    v->m_dataList02 = HKeyValueData(group);
    v->m_nSelectCountCur[1] = group->Count();
    v->UpdateList02();
}

void ViewReportH::UpdateList02() {
    HScrollRect* l = list(1);
    const engine::Ref<ViewReportH> self(this);
    const int generation = m_nGeneration[1];
    auto done = [self, generation] {
        ViewReportH* v = self.Get();
        if (v && generation == v->m_nGeneration[1]) v->m_bRequestingList[1] = false;
    };
    if (!l) {
        done();
        return;
    }
    // The rebuild binds the rows afresh, and each binding adds its selector again.
    m_ltData02ItemSel.clear();
    l->UpdateList(m_dataList02.Count(), true, done, kRowsPerFrame);
    ListStateMessage::Loaded(&l->object(), m_dataList02.Count());
}

void ViewReportH::BindReportRow(int a_nIndex, HScrollItem* a_row) {
    if (!a_row || a_nIndex < 0 || a_nIndex >= m_dataList02.Count()) return;
    const HKeyValueDataNode::Ptr entry = m_dataList02[a_nIndex];
    if (!entry) return;
    if (engine::Object* data = a_row->object().Find("TextData"))
        if (engine::Text* text = data->GetComponent<engine::Text>())
            text->SetPlainText(Field(*entry, "report_title") + "\n" + Field(*entry, "start_date") + " ~ " +
                               Field(*entry, "end_date"));
    a_row->Params.SetString("DATA_ID", Field(*entry, "data_id"));
    const engine::Ref<ViewReportH> self(this);
    // The click holds the entry itself, not its index, so it still means the same report after
    // m_dataList02 has been replaced.
    OnRowClick(*a_row, [self, entry] {
        if (ViewReportH* v = self.Get()) v->SelectReport(entry);
    });
    if (HColorSelector* selector = SelectorOf(*a_row)) {
        // Compared by "data_id" rather than by pointer, because reading a report again brings a
        // new node for it.
        const bool selected =
            m_selDataList02 && Field(*m_selDataList02, "data_id") == Field(*entry, "data_id");
        selector->Select(selected ? 1 : 0);
        m_ltData02ItemSel.emplace_back(selector);
    }
}

void ViewReportH::SelectReport(const HKeyValueDataNode::Ptr& a_row) {
    if (!a_row) return;
    if (m_selDataList02 && Field(*m_selDataList02, "data_id") == Field(*a_row, "data_id")) return;
    m_selDataList02 = a_row;
    SelectAll(m_ltData02ItemSel, 0);
    for (const engine::Ref<HColorSelector>& ref : m_ltData02ItemSel) {
        HColorSelector* s = ref.Get();
        // A selector that is gone gives a null row and is skipped by the test below.
        const HScrollItem* row = s ? s->object().GetComponentInParent<HScrollItem>() : nullptr;
        if (row && row->Params.GetString("DATA_ID").value_or("") == Field(*a_row, "data_id")) s->Select(1);
    }
    RefreshList03();
}

void ViewReportH::NextPage(int a_nPane) {
    const size_t i = static_cast<size_t>(a_nPane);
    // Reaching the bottom can be reported repeatedly; while a page is being read, or once the last
    // one is in, nothing more is started.
    if (m_bSelectItemsAll[i] || m_bRequestingList[i]) return;
    // 0 stands for no patient chosen, when there is nothing to page through.
    if (a_nPane == 1 && m_nSelPatientID == 0) return;
    if (a_nPane == 2 && !m_selDataList02) return;
    StartRequest(a_nPane);
}

// ---- sign-out ----

void ViewReportH::OnBtnLogout() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewReportH> self(this);
    nav->PushPopupAlert(
        Language::GetString("msg_logout_01"),
        [self](PopupAlert::ResultCode a_code, const HParams&) {
            // Any answer but yes leaves the user signed in and the screen as it is.
            if (a_code != PopupAlert::ResultCode::OK) return;
            if (ViewReportH* v = self.Get()) engine::Spawn(v->LogoutAsync());
        },
        "", Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
}

engine::Task<void> ViewReportH::LogoutAsync() {
    if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", 10.0f);
    // From here on only the navigation is used and nothing of this screen, which may close during
    // the wait and is popped below.
    co_await AppDataH::current().user.LogoutAsync();
    if (Navigation* nav = Navigation::current()) {
        nav->HidePopupLoading();
        // The old views and popups go first; popping after the push would remove the login screen
        // as well.
        nav->PopViewAll(true);
        nav->PopPopupAll(true);
        nav->PushView("ViewLoginH");
    }
}

VESKO_COMPONENT(ViewReportH, .Base<HDicObject>()
                                 .Field("ViewComponent", &ViewReportH::ViewComponent)
                                 .Method("OnInit", &ViewReportH::OnInit)
                                 .Method("OnBtnEscape", &ViewReportH::OnBtnEscape)
                                 .Method("UpdateView", &ViewReportH::UpdateView)
                                 .Method("OnBtnRefresh", &ViewReportH::OnBtnRefresh)
                                 .Method("OnBtnSearch", &ViewReportH::OnBtnSearch)
                                 .Method("OnBtnLogout", &ViewReportH::OnBtnLogout)
                                 .Method("OnBtnCapture", &ViewReportH::OnBtnCapture)
                                 .Method("OnBtnChart", &ViewReportH::OnBtnChart));

}  // namespace vesko
