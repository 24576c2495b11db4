/*
 * Shows diary records as a scrolling list read from the database page by page, and opens the
 * matching editor when a row is tapped. RequestList reads a page, prepares its records and merges
 * them into m_dataList; UpdateList then builds the rows over several frames and ends with
 * FilterList, which applies the category toggles. m_bRequestingList stays set along that whole
 * path to hold back the scroll handler, and m_nSelectCountCur is the offset of the next page.
 * Editors answer through a callback: one opened from the menu reloads the list, one opened from a
 * row redraws that row.
 */
#include "features/home/timeline/ViewTimeline.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/home/timeline/DateHeaders.h"
#include "features/home/timeline/DiaryEntryDisplay.h"
#include "features/home/timeline/RowSlice.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

constexpr double kTutorialDelay = 0.1;
constexpr const char* kRecordKey = "DataItem";
constexpr const char* kSubWiredKey = "SubWired";

// Gives the record that BuildRow stored on the row, or null for a row without one. The node is
// shared with m_dataList, so an edit made through either is seen by both.
HKeyValueDataNode::Ptr RecordOf(const HScrollItem& a_row) {
    const auto* record = a_row.Params.TryGet<HKeyValueDataNode::Ptr>(kRecordKey);
    return record ? *record : nullptr;
}

engine::Button* ButtonOf(engine::Object* a_line) {
    return a_line ? a_line->GetComponent<engine::Button>() : nullptr;
}

}  // namespace

void ViewTimeline::OnInit() {
    TakeBag();
    InitDicObject();
    FirebaseManager::LogEvent("P_Timeline");

    if (HDicMark* mark = DicMarks["LayoutMenu"]) {
        m_layoutMenu.Reset(mark->object().GetComponent<engine::RectTransform>());
        m_aniMenu.Reset(mark->object().GetComponent<HAnimation>());
    }
    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<HScrollRect>());
    m_btnScrollToTop.Reset(Buttons["BtnScrollToTop"]);
    if (!m_scrollRect) engine::Log::Error("ViewTimeline " + object().Path() + ": no list \"ScrollRect\"");

    popup_script::Wire(*this, "BtnBack", &ViewTimeline::OnBtnBack);
    popup_script::Wire(*this, "BtnGraph", &ViewTimeline::OnBtnGraph);
    popup_script::Wire(*this, "BtnMenu", &ViewTimeline::OnBtnMenu);
    popup_script::Wire(*this, "BtnScrollToTop", &ViewTimeline::OnBtnScrollToTop);
    popup_script::Wire(*this, "BtnMenu01", &ViewTimeline::OnBtnMenu01);
    popup_script::Wire(*this, "BtnMenu02", &ViewTimeline::OnBtnMenu02);
    popup_script::Wire(*this, "BtnMenu03", &ViewTimeline::OnBtnMenu03);
    popup_script::Wire(*this, "BtnMenu04", &ViewTimeline::OnBtnMenu04);
    popup_script::Wire(*this, "BtnMenu05", &ViewTimeline::OnBtnMenu05);
    popup_script::Wire(*this, "BtnMenu06", &ViewTimeline::OnBtnMenu06);

    // One bag serves all the menu editors. Their answer closes the menu in any case, but the list
    // is reloaded only on "UPDATED", since a new entry may belong at any place in the date order.
    // The weak reference covers an answer that comes after the view is gone.
    const engine::Ref<ViewTimeline> self(this);
    m_menuBag = HParams::Create().SetCallback<HParams>("Callback", [self](HParams a_answer) {
        ViewTimeline* v = self.Get();
        if (!v) return;
        v->CloseMenuAtOnce();
        if (a_answer.GetBool("UPDATED")) v->RefreshList();
    });

    // Toggle 0 stands for all categories and toggle i for category i - 1. A toggle that is not
    // found stays null, and FilterList then leaves the rows of that category visible.
    for (int i = 0; i < m_nTabCount; ++i) {
        HDicMark* mark = DicMarks[kToggleNames[i]];
        ToggleButton* toggle = mark ? mark->object().GetComponent<ToggleButton>() : nullptr;
        m_toggleButtons[static_cast<size_t>(i)].Reset(toggle);
        if (!toggle) {
            engine::Log::Error("ViewTimeline: no toggle \"" + std::string(kToggleNames[i]) + "\"");
            continue;
        }
        // The starting state is set before the listener is added, so it cannot run
        // OnToggleChanged, which would scroll the list and show a toast while the view is still
        // being set up.
        toggle->SetOn(true);
        toggle->OnToggleChanged.AddListener([self, i](bool a_bOn, ToggleButton*) {
            if (ViewTimeline* v = self.Get()) v->OnToggleChanged(i, a_bOn);
        });
    }

    if (engine::Button* top = m_btnScrollToTop.Get()) top->object().SetActive(false);
    if (HScrollRect* list = m_scrollRect.Get()) {
        list->OnScrollChanged.AddListener([self](engine::Vec2 a_vtPosition) {
            if (ViewTimeline* v = self.Get()) v->OnScrollChanged(a_vtPosition);
        });
        list->OnScrollBottom.AddListener([self] {
            if (ViewTimeline* v = self.Get()) v->OnScrollBottom();
        });
    }
    if (engine::RectTransform* menu = m_layoutMenu.Get()) menu->object().SetActive(false);

    m_dataList = HKeyValueData();
    m_nSelectCountCur = 0;
    engine::Spawn(RequestList());

    // The skip setting is read after the delay, not when the view opens. The view is checked again
    // one frame later because it may have been closed in between, and the tutorial must not appear
    // over another screen.
    HProcManager::RunOnMainThread(
        [self] {
            if (!self.Get() || DataManager::GetBool("TUTORIAL_03_SKIP", false)) return;
            HProcManager::RunNextFrameOnMainThread([self] {
                if (!self.Get()) return;
                if (Navigation* nav = Navigation::current())
                    nav->PushPopup("PopupTutorial", HParams::Create().SetInt("Index", 3));
            });
        },
        kTutorialDelay);
}

// An open menu takes the first press, which only closes it; the view itself is left on a press
// made while the menu is closed.
bool ViewTimeline::OnBtnEscape() {
    if (m_bShowMenu)
        OnBtnMenu();
    else
        OnBtnBack();
    return false;
}

void ViewTimeline::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

void ViewTimeline::OnBtnGraph() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // From here on only the local pointer is used and no member, because popping may end this
    // view.
    nav->PopView(ViewComponent.Get(), true);
    nav->PushView("ViewTimelineChart");
}

void ViewTimeline::OnBtnScrollToTop() {
    if (HScrollRect* list = m_scrollRect.Get()) list->ScrollToTop();
}

void ViewTimeline::OnBtnMenu01() { OpenMenuEditor("ViewInputTemp", false); }
void ViewTimeline::OnBtnMenu02() { OpenMenuEditor("ViewInputMedicine", false); }
void ViewTimeline::OnBtnMenu03() { OpenMenuEditor("PopupInputToday", true); }
void ViewTimeline::OnBtnMenu04() { OpenMenuEditor("PopupSymptom", true); }
void ViewTimeline::OnBtnMenu05() { OpenMenuEditor("PopupVaccination", true); }
void ViewTimeline::OnBtnMenu06() { OpenMenuEditor("PopupInputHospital", true); }

void ViewTimeline::OpenMenuEditor(const char* a_szName, bool a_bPopup) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    if (a_bPopup)
        nav->PushPopup(a_szName, m_menuBag, true);
    else
        nav->PushView(a_szName, m_menuBag);
}

// Flips m_bShowMenu first and then moves the menu and its button to the new state. Flexible frame
// rate is off while the menu moves and comes back when its scale animation ends. Where an
// animation component is absent, the end state is set at once, so the button and the frame rate
// are released on those paths too.
void ViewTimeline::OnBtnMenu() {
    m_bShowMenu = !m_bShowMenu;
    Navigation* nav = Navigation::current();
    if (nav) nav->DisableFlexibleFrameRate();
    HDicMark* btnMark = DicMarks["BtnMenu"];
    engine::Button* btn = Buttons["BtnMenu"];
    HAnimation* rotate = btnMark ? btnMark->object().GetComponent<HAnimation>() : nullptr;
    HAnimation* ani = m_aniMenu.Get();
    engine::RectTransform* menu = m_layoutMenu.Get();
    const engine::Ref<engine::Button> btnRef(btn);
    const engine::Ref<engine::RectTransform> menuRef(menu);
    const auto frameRateOn = [] {
        if (Navigation* n = Navigation::current()) n->EnableFlexibleFrameRate();
    };
    // The button stays off while things move, so a second tap cannot start the opposite animation
    // on top of this one. Opening turns it on again when the scale ends, closing when the rotation
    // ends.
    if (btn) btn->SetInteractable(false);
    if (m_bShowMenu) {
        if (menu) menu->object().SetActive(true);
        if (ani) {
            ani->AddScaleAnimation(engine::Vec3{1, 0.1f, 1}, engine::Vec3{1, 1, 1}, 0.25f, -1,
                                   ani->CurveItem(0), [btnRef, frameRateOn] {
                                       if (engine::Button* b = btnRef.Get()) b->SetInteractable(true);
                                       frameRateOn();
                                   });
            // The two moves cancel out, +50 and -50 on y, and their 0.125 s each add up to the
            // 0.25 s of the scale.
            ani->AddTranslateAnimation(engine::Vec3{0, 50, 0}, 0.125f);
            ani->AddTranslateAnimation(engine::Vec3{0, -50, 0}, 0.125f);
            ani->PlayScaleAnimation();
            ani->PlayTranslateAnimation();
        } else {
            if (btn) btn->SetInteractable(true);
            frameRateOn();
        }
        if (rotate) {
            rotate->AddRotateAnimation(engine::Vec3{0, 0, 0}, engine::Vec3{0, 0, -135}, 0.2f);
            rotate->PlayRotateAnimation();
        } else if (btnMark) {
            btnMark->object().SetLocalEulerAngles({0, 0, -135});
        }
        return;
    }
    if (ani) {
        // The menu is hidden only when the shrinking is over, as hiding it earlier would cut the
        // animation off. That takes 0.1 s against 0.2 s for the rotation, so the menu is gone
        // before the button can be pressed again.
        ani->AddScaleAnimation(engine::Vec3{1, 1, 1}, engine::Vec3{1, 0.5f, 1}, 0.1f, -1, nullptr,
                               [menuRef, frameRateOn] {
                                   if (engine::RectTransform* m = menuRef.Get()) m->object().SetActive(false);
                                   frameRateOn();
                               });
        ani->PlayScaleAnimation();
    } else {
        if (menu) menu->object().SetActive(false);
        frameRateOn();
    }
    if (rotate) {
        rotate->AddRotateAnimation(engine::Vec3{0, 0, -135}, engine::Vec3{0, 0, 0}, 0.2f, -1, nullptr,
                                   [btnRef] {
                                       if (engine::Button* b = btnRef.Get()) b->SetInteractable(true);
                                   });
        rotate->PlayRotateAnimation();
    } else {
        if (btnMark) btnMark->object().SetLocalEulerAngles({0, 0, 0});
        if (btn) btn->SetInteractable(true);
    }
}

// Puts the menu into its closed state without animation, whatever was running. Stopping halfway
// can leave the menu partly scaled, the button turned and input disabled, so each of these end
// values is set by hand after the animations are stopped and cleared.
void ViewTimeline::CloseMenuAtOnce() {
    if (HAnimation* ani = m_aniMenu.Get()) {
        ani->StopScaleAnimation();
        ani->ClearScaleAnimation();
        ani->StopTranslateAnimation();
        ani->ClearTranslateAnimation();
    }
    if (engine::RectTransform* menu = m_layoutMenu.Get()) {
        menu->object().SetLocalScale({1, 1, 1});
        menu->object().SetActive(false);
    }
    if (HDicMark* btnMark = DicMarks["BtnMenu"]) {
        if (HAnimation* rotate = btnMark->object().GetComponent<HAnimation>()) {
            rotate->StopRotateAnimation();
            rotate->ClearRotateAnimation();
        }
        btnMark->object().SetLocalEulerAngles({0, 0, 0});
    }
    if (engine::Button* btn = Buttons["BtnMenu"]) btn->SetInteractable(true);
    if (m_bShowMenu)
        if (Navigation* nav = Navigation::current()) nav->EnableFlexibleFrameRate();
    m_bShowMenu = false;
}

// Reads one page and merges it into the held records. It is a coroutine, so the view can be
// destroyed at each await; between the first await and the check of self below, the code works on
// locals only.
engine::Task<void> ViewTimeline::RequestList() {
    const engine::Ref<ViewTimeline> self(this);
    m_bRequestingList = true;
    if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", 10.0f);

    AppData& model = AppData::current();
    // The shared pointer keeps the database object alive across the awaits, and the child's id is
    // read once, so the page and its companion records belong to the same child even if the
    // selection changes meanwhile.
    const std::shared_ptr<DBFever> db = model.dbFever;
    const int64_t baby = model.DataCache.SelBabyID();
    HKeyValueData page;
    if (db && db->IsInit()) {
        // The limit takes the offset first and the count second: with 40 records held, the query
        // skips the 40 newest and returns up to m_nSelectAmount older ones.
        auto read = db->GetMDDataItemsAsync(0, baby, DBFever::Where(kListedTypes),
                                            "order by date desc limit " + std::to_string(m_nSelectCountCur) +
                                                "," + std::to_string(m_nSelectAmount));
        page = co_await read;
    }
    // Each record is prepared in order, every read awaited before the next.
    for (int i = 0; i < page.Count(); ++i) {
        HKeyValueDataNode::Ptr record = page[i];
        if (!record) continue;
        const std::string type = record->FindChild("type") ? record->FindChild("type")->Value() : "";
        if (type == "3") {
            const HKeyValueDataNode* code = record->FindChild("data_1");
            // The subtype is worked out here from "data_1" and set on the record before any row is
            // built from it. Results have no companions to look up, hence the jump to the next
            // record.
            record->SetChild("subtype",
                             std::to_string(DiaryEntryDisplay::ResultSubtype(code ? code->Value() : "")));
            continue;
        }
        const HKeyValueDataNode* group = record->FindChild("group_id");
        if (type != "1" || !group || group->Value().empty() || !db) continue;
        // The group id came with synced rows: it goes in as a bound value, never as program text.
        for (const auto& [kind, name] : {std::pair{101, DiaryEntryDisplay::COVID_RECORD},
                                         std::pair{102, DiaryEntryDisplay::COVID_SYMPTOM}}) {
            // Only the newest record of each kind is wanted, hence one row in descending date
            // order. Whether both kinds were found matters later: OnItemTap opens
            // "ViewInputTemp_QV" only for a reading that has the two of them.
            auto companionRead = db->GetMDDataItemsAsync(
                kind, baby, DBFever::Where("group_id=?", {DBFever::StoredText(group->Value())}),
                "order by date desc limit 0,1");
            HKeyValueData found = co_await companionRead;
            if (found.Count() > 0)
                if (HKeyValueDataNode::Ptr companion = found[0])
                    DiaryEntryDisplay::AttachCompanion(*record, name, companion);
        }
    }
    // Past this point members are used, so a view destroyed during the awaits has to leave here.
    // The loading popup belongs to the navigation and not to the view, so it is still taken down.
    if (!self.Get()) {
        if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
        co_return;
    }
    for (int i = 0; i < page.Count(); ++i) {
        HKeyValueDataNode::Ptr record = page[i];
        if (!record) continue;
        const std::string& id = record->Key();
        // Pages can overlap: if an entry is added on top after 40 were loaded, the old 40th moves
        // to offset 40 and is read again. The held node is updated field by field instead of being
        // replaced, because its row keeps a pointer to that very node.
        if (HKeyValueDataNode* held = m_dataList.FindChild(id)) {
            for (int c = 0; c < record->Count(); ++c)
                if (HKeyValueDataNode::Ptr field = (*record)[c]) held->SetChild(field->Key(), field->Value());
            continue;
        }
        m_dataList.SetChild(id, record);
    }
    // A page that is not full marks the end. When the total is an exact multiple of the page size,
    // it takes one more read, which returns nothing, to find that out.
    if (page.Count() < m_nSelectAmount) m_bSelectItemsAll = true;
    // The offset counts the records held, not the records read, so those that came twice do not
    // push it too far.
    m_nSelectCountCur = m_dataList.Count();
    UpdateList();
}

// Adds one slice of rows and calls itself again on the next frame until none remain. The rows
// already in the list mark the progress: with 45 records and 20 rows a frame, the calls start at
// 0, 20 and 40, and the third goes on to the filter.
void ViewTimeline::UpdateList() {
    const int unit = AppData::current().option.UnitTemp();
    HScrollRect* list = m_scrollRect.Get();
    const engine::Ref<ViewTimeline> self(this);
    const auto build = [this, unit](HScrollItem& a_row, const HKeyValueDataNode::Ptr& a_record) {
        BuildRow(a_row, a_record, unit);
    };
    if (list && AddRowSlice(*list, m_dataList, kRowsPerFrame, build)) {
        HProcManager::RunNextFrameOnMainThread([self] {
            if (ViewTimeline* v = self.Get()) v->UpdateList();
        });
        return;
    }
    FilterList();
    // The flag is released later and not here, so that scroll events raised while the new rows
    // settle do not ask for another page. The popup is hidden even if the view has gone by then.
    HProcManager::RunNextFrameOnMainThread(
        [self] {
            ViewTimeline* v = self.Get();
            if (v) v->m_bRequestingList = false;
            if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
        },
        5);
}

// The order matters: BindListItem finds the parts of the row that UpdateListItem fills, and the
// sub-row is wired last, once the record has been drawn.
void ViewTimeline::BuildRow(HScrollItem& a_row, const HKeyValueDataNode::Ptr& a_record, int a_nTempUnit) {
    a_row.Params.SetObject(kRecordKey, a_record);
    DiaryEntryDisplay::BindListItem(a_row);
    if (a_record) DiaryEntryDisplay::UpdateListItem(*a_record, a_row, a_nTempUnit);
    const engine::Ref<ViewTimeline> self(this);
    const engine::Ref<HScrollItem> row(&a_row);
    if (engine::Button* entry = ButtonOf(a_row.object().FindChild("History")))
        entry->onClick().AddListener([self, row] {
            if (ViewTimeline* v = self.Get()) v->OnItemTap(row.Get());
        });
    WireSubRow(a_row);
}

// Runs after the first build and again after each redraw in place. A row without a sub-row is left
// unmarked, so one that gains it through an edit is wired then, while the mark keeps a wired one
// from being handled twice.
void ViewTimeline::WireSubRow(HScrollItem& a_row) {
    engine::Button* sub = ButtonOf(a_row.object().FindChild("HistorySub"));
    if (!sub || a_row.Params.ContainKey(kSubWiredKey)) return;
    a_row.Params.SetBool(kSubWiredKey, true);
    // The copy kept the entry line's listeners; the sub-row gets the one action of its own row.
    sub->onClick().RemoveAllListeners();
    const engine::Ref<ViewTimeline> self(this);
    const engine::Ref<HScrollItem> row(&a_row);
    sub->onClick().AddListener([self, row] {
        if (ViewTimeline* v = self.Get()) v->OnItemTap(row.Get());
    });
}

void ViewTimeline::RefreshList() {
    if (HScrollRect* list = m_scrollRect.Get()) {
        list->RemoveItemsAll();
    }
    // Rows and records must be emptied together. AddRowSlice uses the number of rows as the index
    // of the next record, so rows left over from before would make it skip the first records of
    // the new list.
    m_dataList = HKeyValueData();
    m_nSelectCountCur = 0;
    m_bSelectItemsAll = false;
    engine::Spawn(RequestList());
}

void ViewTimeline::FilterList() {
    HScrollRect* list = m_scrollRect.Get();
    if (!list) return;
    DateHeaders headers(*list);
    for (const engine::Ref<HScrollItem>& ref : list->ItemList()) {
        HScrollItem* row = ref.Get();
        if (!row) continue;
        // Category c belongs to toggle c + 1, as toggle 0 means all. Icons 8 and 9 both map to
        // category 8 and so share toggle 9, while icon 10 maps to category 9 and toggle 10. A row
        // without "Type" gets -1, matches no toggle and stays visible.
        const int category = row->Params.ContainKey("Type") ? row->Params.GetInt("Type") : -1;
        const ToggleButton* toggle = category >= 0 && category + 1 < m_nTabCount
                                         ? m_toggleButtons[static_cast<size_t>(category + 1)].Get()
                                         : nullptr;
        const bool visible = !toggle || toggle->On();
        row->object().SetActive(visible);
        // Hidden rows are left out of the walk over the date headers, which starts afresh on each
        // pass because the set of visible rows may have changed.
        if (visible) headers.Next(*row);
    }
}

// Toggle 0 passes its state on to all the others. Any other toggle works the opposite way: toggle
// 0 is on only while every category toggle that exists is on, so switching one off also clears it.
void ViewTimeline::OnToggleChanged(int a_nIndex, bool a_bOn) {
    if (a_nIndex == 0) {
        for (int i = 1; i < m_nTabCount; ++i)
            if (ToggleButton* t = m_toggleButtons[static_cast<size_t>(i)].Get()) t->SetOn(a_bOn);
    } else {
        bool all = true;
        for (int i = 1; i < m_nTabCount; ++i)
            if (ToggleButton* t = m_toggleButtons[static_cast<size_t>(i)].Get()) all = all && t->On();
        if (ToggleButton* t = m_toggleButtons[0].Get(); t && t->On() != all) t->SetOn(all);
        // Only a single category is announced; switching number 3 off, for example, shows the text
        // of "filter_3_off".
        if (Navigation* nav = Navigation::current())
            nav->ShowToast(
                Language::GetString("filter_" + std::to_string(a_nIndex) + (a_bOn ? "_on" : "_off")), 3.0f,
                UIToast::TOAST_POS::POS_BOTTOM);
    }
    if (HScrollRect* list = m_scrollRect.Get()) list->ScrollToTop();
    FilterList();
}

void ViewTimeline::OnScrollChanged(engine::Vec2 a_vtPosition) {
    // Scrolling closes an open menu only while the pointer is held down, so a scroll started by
    // code leaves it open.
    if (m_bShowMenu)
        if (engine::Input* input = engine::Input::Current(); input && input->GetMouseButton(0)) OnBtnMenu();
    HScrollRect* list = m_scrollRect.Get();
    ScrollRectFaster* scroll = list ? list->scrollRect.Get() : nullptr;
    engine::RectTransform* content = scroll ? scroll->content() : nullptr;
    engine::RectTransform* viewport = scroll ? scroll->viewport() : nullptr;
    engine::Button* top = m_btnScrollToTop.Get();
    if (!content || !viewport || !top) return;
    const float contentHeight = content->rect().height;
    const float visibleHeight = viewport->rect().height;
    if (contentHeight <= visibleHeight) return;
    // The vertical position runs from 1 at the top to 0 at the bottom. With content 5000 high and
    // a viewport of 1000, the button shows once 5000 * (1 - y) exceeds 1200, that is when y drops
    // below 0.76.
    top->object().SetActive((1 - a_vtPosition.y) * contentHeight > 1.2f * visibleHeight);
}

void ViewTimeline::OnScrollBottom() {
    if (m_bSelectItemsAll || m_bRequestingList) return;
    engine::Spawn(RequestList());
}

// Hands the editor the record node itself, not a copy of its fields. OnRowAnswer depends on this:
// it redraws the row from the same node without reading the database again.
void ViewTimeline::OnItemTap(HScrollItem* a_row) {
    HKeyValueDataNode::Ptr record = a_row ? RecordOf(*a_row) : nullptr;
    Navigation* nav = Navigation::current();
    if (!record || !nav) return;
    const engine::Ref<ViewTimeline> self(this);
    const engine::Ref<HScrollItem> row(a_row);
    HParams bag = HParams::Create()
                      .SetString("From", "Timeline")
                      .SetObject("DataItem", record)
                      .SetCallback<HParams>("Callback", [self, row](HParams a_answer) {
                          if (ViewTimeline* v = self.Get()) v->OnRowAnswer(row, a_answer);
                      });
    const auto field = [&](const char* a_szKey) {
        const HKeyValueDataNode* f = record->FindChild(a_szKey);
        return f ? f->Value() : std::string();
    };
    const auto view = [&](const char* a_szName) { nav->PushView(a_szName, bag); };
    const auto popup = [&](const char* a_szName) { nav->PushPopup(a_szName, bag, true); };
    switch (DiaryEntryDisplay::IconOf(*record)) {
        // The "data_5" check comes first, so a reading marked "1" there opens the inoculation view
        // even when it has both companions.
        case 0:
            if (field("data_5") == "1")
                view("ViewVaccineInputInoculationFever");
            else if (DiaryEntryDisplay::Companion(*record, DiaryEntryDisplay::COVID_RECORD) &&
                     DiaryEntryDisplay::Companion(*record, DiaryEntryDisplay::COVID_SYMPTOM))
                view("ViewInputTemp_QV");
            else
                view("ViewInputTemp");
            break;
        case 1:
        case 2:
        case 3:
            view(field("data_6") == "1" ? "ViewVaccineInputMedicine" : "ViewInputMedicine");
            break;
        case 4:
            popup("PopupSymptom");
            break;
        case 5:
            popup("PopupInputHospital");
            break;
        case 6:
            // In any other locale a tap on such a row does nothing.
            if (Locale::current() == "kr") popup("PopupVaccination");
            break;
        case 7:
            popup("PopupInputToday");
            break;
        case 8:
            view("ViewResult");
            break;
        // Three record types share this icon, so the type picks the view; a type outside the three
        // opens nothing.
        case 10: {
            const std::string type = field("type");
            if (type == "106")
                view("ViewVaccineReaction");
            else if (type == "105")
                view("ViewVaccineLocalReaction");
            else if (type == "104")
                view("ViewVaccineInputVaccine");
            break;
        }
        default:
            break;
    }
}

// Handles the answer of an editor opened from a row. The redraw waits until the view is active
// again, while the sync starts straight away and does not depend on it.
void ViewTimeline::OnRowAnswer(engine::Ref<HScrollItem> a_row, const HParams& a_answer) {
    if (!a_answer.GetBool("UPDATED")) return;
    const engine::Ref<ViewTimeline> self(this);
    WhenActive([self, a_row] {
        ViewTimeline* v = self.Get();
        HScrollItem* row = a_row.Get();
        if (!v) return;
        HKeyValueDataNode::Ptr record = row ? RecordOf(*row) : nullptr;
        const HKeyValueDataNode* deleted = record ? record->FindChild("is_delete") : nullptr;
        // A deleted record, or a row that no longer exists, cannot be redrawn in place, so the
        // list is read again from the first page.
        if (!record || (deleted && deleted->Value() == "1")) {
            v->RefreshList();
            return;
        }
        DiaryEntryDisplay::UpdateListItem(*record, *row, AppData::current().option.UnitTemp());
        v->WireSubRow(*row);
        if (HScrollRect* list = v->m_scrollRect.Get()) list->ContentsLayoutOn(3);
    });
    engine::Spawn(SyncAsync());
}

engine::Task<void> ViewTimeline::SyncAsync() {
    // The outcome is not shown: the next sync retries whatever did not go up.
    auto sync = DataSyncManager::current().TrySyncAllDataAsync(true);
    const bool synced = co_await sync;
    static_cast<void>(synced);
}

// Runs the work at once if the view is active, otherwise tries again each frame until it is. If
// the view is destroyed while waiting, the chain ends and the work is dropped. The lambda is
// mutable so that the work can be moved along from frame to frame and not copied.
void ViewTimeline::WhenActive(std::function<void()> a_work) {
    if (object().activeInHierarchy()) {
        a_work();
        return;
    }
    const engine::Ref<ViewTimeline> self(this);
    HProcManager::RunNextFrameOnMainThread([self, work = std::move(a_work)]() mutable {
        if (ViewTimeline* v = self.Get()) v->WhenActive(std::move(work));
    });
}

VESKO_COMPONENT(ViewTimeline, .Base<HDicObject>()
                                  .Field("ViewComponent", &ViewTimeline::ViewComponent)
                                  .Method("OnInit", &ViewTimeline::OnInit)
                                  .Method("OnBtnEscape", &ViewTimeline::OnBtnEscape)
                                  .Method("OnBtnBack", &ViewTimeline::OnBtnBack)
                                  .Method("OnBtnGraph", &ViewTimeline::OnBtnGraph)
                                  .Method("OnBtnMenu", &ViewTimeline::OnBtnMenu)
                                  .Method("OnBtnScrollToTop", &ViewTimeline::OnBtnScrollToTop));

}  // namespace vesko
