/*
 * Shows a list of items in a popup, lets the user check some of them within a limit, and hands the
 * result to a callback. The Check flags on the items lead: taps and typed text change them,
 * RebuildSelection derives m_selItems from them, and a list update binds the rows again to show
 * them. OnInit reads the bag, lays out the grid and attaches the listeners before it starts the
 * first list update, whose end calls Fit to place the popup. Searching only changes which items
 * are active. Once the popup is answered or closing, further input is ignored.
 */
#include "framework/ui/pickers/PopupPicker.h"

#include <algorithm>
#include <utility>

#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using engine::Object;
using engine::RectTransform;
using engine::Ref;
using engine::Vec3;
using Item = PopupPicker::PopupPickerItem;

namespace {

// Rows bound per frame by taps and typing; a search binds every row at once.
constexpr int kRowsPerFrame = 10;
constexpr int kSearchRowsPerFrame = 9999;

// Accepts no row, since a listener's Ref to a row may have run empty by the time it is used.
Object* ChildOf(HScrollItem* a_row, const char* a_szName) {
    return a_row ? a_row->object().FindChild(a_szName) : nullptr;
}

}  // namespace

void PopupPicker::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
    if (HPopup* popup = ViewComponent.Get()) {
        Ref<PopupPicker> self(this);
        // The pop that destroys the popup, whoever makes it: nothing it still holds may outlive it.
        popup->OnViewWillClose.AddListener([self] {
            if (PopupPicker* p = self.Get()) {
                // Set first, so that nothing called from here on can still answer.
                p->m_bClosing = true;
                p->ReleaseFrameRate();
                p->HideOwnLoadingPopup();
            }
        });
    }
}

// OnInit is a coroutine that may wait for a frame, so it is handed over as a task instead of
// simply being called.
void PopupPicker::Start() { StartFrameTask(OnInit()); }

void PopupPicker::OnDestroy() {
    // Also reached without a pop, when the engine takes the popup with its parent.
    m_bClosing = true;
    // Both calls check their own flag, so they do nothing here if the pop has already run them.
    ReleaseFrameRate();
    HideOwnLoadingPopup();
    HDicObject::OnDestroy();
}

void PopupPicker::ReadBag() {
    // Called from OnInit and again from Answer, so an answer given before OnInit has run still
    // finds its items and callback. When TakeBag declines, the lists stay as they are.
    if (!popup_script::TakeBag(*this, m_cb, m_bBagRead)) return;
    if (const ItemList* items = Params.TryGet<ItemList>("ListItems")) m_listItems = *items;
    m_bCheckOrigin.clear();
    // A null item gets an entry too, which keeps both lists on the same indices for the restore in
    // Answer.
    for (const ItemPtr& item : m_listItems) m_bCheckOrigin.push_back(item && item->Check);
}

engine::FrameTask PopupPicker::OnInit() {
    ReadBag();
    InitDicObject(false);
    HoldFrameRate();

    m_nSelectCount = Params.GetInt("SelectCount");
    const int columnCount = Params.GetInt("ColumnCount");
    m_fCellHeight = Params.GetFloat("CellHeight");
    {
        const ScrollRectFaster* view = Scroll ? Scroll->scrollRect.Get() : nullptr;
        const RectTransform* content = view ? view->content() : nullptr;
        m_grid.Reset(content ? content->object().GetComponent<engine::GridLayoutGroup>() : nullptr);
    }
    // With UseAutoResize there is no wait, so the root is moved out of sight in this same frame.
    if (!UseAutoResize) co_await engine::NextFrame{};

    // Looked up afresh, because plain pointers taken before the wait could be stale by now.
    HScrollRect* list = Scroll.Get();
    ScrollRectFaster* view = list ? list->scrollRect.Get() : nullptr;
    RectTransform* content = view ? view->content() : nullptr;
    engine::GridLayoutGroup* grid = m_grid.Get();
    // One column or two: a requested 5 becomes 2, and a count of 0 or a list without a grid gives
    // 1.
    m_nColumnCount = columnCount > 0 && grid ? std::min(columnCount, 2) : 1;
    if (grid && content) {
        // A height below 1, as when the bag sets none, means the grid's own cell height.
        if (m_fCellHeight < 1) m_fCellHeight = grid->cellSize().y;
        const engine::RectOffset padding = grid->padding();
        // What is left after the gaps and the padding is shared out: 620 wide with a gap of 20 and
        // a padding of 10 on each side gives (620 - 20 - 20) / 2 = 290 for each of two columns.
        const float width =
            (content->rect().width - grid->spacing().x * static_cast<float>(m_nColumnCount - 1) -
             static_cast<float>(padding.left) - static_cast<float>(padding.right)) /
            static_cast<float>(m_nColumnCount);
        grid->SetCellSize({width, m_fCellHeight});
    }

    if (HDicMark* mark = DicMarks["LayoutRoot"]) m_layoutRoot.Reset(RectTransform::Of(mark->object()));
    // Must be read before the root is moved away below; Fit and the timed fallback both place it
    // from this value.
    if (RectTransform* root = m_layoutRoot.Get()) m_vtLayoutRootPos = root->localPosition();
    if (const RectTransform* viewRect = view ? RectTransform::Of(view->object()) : nullptr)
        m_fScrollViewHeight = viewRect->rect().height;
    // Kept out of sight until the height of the rows is known, so the user does not see the popup
    // jump.
    if (UseAutoResize)
        if (RectTransform* root = m_layoutRoot.Get())
            root->SetLocalPosition({kOutOfSight, kOutOfSight, kOutOfSight});

    if (engine::Text* title = Texts["TextTitle"]) title->SetText(Params.GetString("Title").value_or(""));
    if (engine::Image* search = Images["Search"]) search->object().SetActive(Params.GetBool("UseSearch"));

    // Comes before the first list update, since its begin, row and end events do the selecting,
    // binding and fitting.
    Listen();

    if (!list) {
        engine::Log::Error("PopupPicker " + object().Path() + ": no list to show the items in");
    } else {
        list->UpdateList(static_cast<int>(m_listItems.size()), false, {}, kRowsPerFrame, false);
    }

    if (UseAutoResize) {
        Ref<PopupPicker> self(this);
        // Fallback for a list that takes too long: the popup appears at its template position. The
        // check is not marked as done, so a later Fit can still shift it, and as Fit starts from
        // the saved position nothing is added twice.
        RunOnMainThread(
            [self] {
                PopupPicker* p = self.Get();
                if (!p || p->m_bResizCheckEnd) return;
                if (RectTransform* root = p->m_layoutRoot.Get()) root->SetLocalPosition(p->m_vtLayoutRootPos);
            },
            kShowAnywaySeconds);
    }
}

void PopupPicker::Listen() {
    Ref<PopupPicker> self(this);
    if (HScrollRect* list = Scroll.Get()) {
        // Runs before the rows are bound, so they show the flags as they are after the limit has
        // been applied.
        list->OnItemUpdateBegin.AddListener([self](bool) {
            if (PopupPicker* p = self.Get()) p->RebuildSelection();
        });
        list->OnItemUpdateEnd.AddListener([self](bool) {
            if (PopupPicker* p = self.Get()) p->Fit();
        });
        list->OnItemUpdate.AddListener([self](int a_nIndex, HScrollItem* a_row, RectTransform*) {
            if (PopupPicker* p = self.Get()) p->BindRow(a_nIndex, a_row);
        });
    }

    if (HDicMark* mark = DicMarks["InputSearch"]) m_searchField.Reset(mark->nativeKeyboardField());
    if (engine::NativeKeyboardField* field = m_searchField.Get()) {
        // One handler for both modes: with UseRealtimeSearch it runs at each change of the text,
        // otherwise when editing ends.
        auto search = [self](std::string a_strText) {
            PopupPicker* p = self.Get();
            if (p && !p->Closing()) p->Search(a_strText);
        };
        if (UseRealtimeSearch)
            field->onValueChanged().AddListener(search);
        else
            field->onEndEdit().AddListener(search);
    }

    popup_script::Wire(*this, "BtnDone", &PopupPicker::OnBtnDone);
    popup_script::Wire(*this, "BtnCancel", &PopupPicker::OnBtnCancel);
    popup_script::Wire(*this, "BtnClose", &PopupPicker::OnBtnCancel);
    if (engine::Button* button = Buttons["BtnSearch"]) {
        button->onClick().AddListener([self] {
            PopupPicker* p = self.Get();
            if (!p || p->Closing()) return;
            const engine::NativeKeyboardField* field = p->m_searchField.Get();
            // Without a field the empty text makes every item active again.
            p->Search(field ? field->text() : std::string());
        });
    }
}

// Null stands both for an index outside the list and for an empty slot in it, so callers need a
// single check.
Item* PopupPicker::ItemAt(int a_nIndex) const {
    if (a_nIndex < 0 || a_nIndex >= static_cast<int>(m_listItems.size())) return nullptr;
    return m_listItems[static_cast<size_t>(a_nIndex)].get();
}

// Goes in list order, so the earliest checked items win: with a limit of 2 and items 1, 4 and 6
// checked, item 6 loses its mark. With a limit of 0 every mark is cleared.
void PopupPicker::RebuildSelection() {
    m_selItems.clear();
    for (const ItemPtr& item : m_listItems) {
        if (!item || !item->Check) continue;
        if (static_cast<int>(m_selItems.size()) < m_nSelectCount)
            m_selItems.push_back(item);
        else
            item->Check = false;
    }
}

void PopupPicker::ShowCheck(HScrollItem* a_row, const Item& a_item) const {
    Object* check = ChildOf(a_row, "Check");
    HSpriteSelector* selector = check ? check->GetComponent<HSpriteSelector>() : nullptr;
    if (!selector) return;
    // The selector holds two pairs of pictures, unchecked then checked: 0 and 1 for a single
    // choice, 2 and 3 when several may be checked.
    const int offset = m_nSelectCount < 2 ? 0 : 2;
    selector->Select(offset + (a_item.Check ? 1 : 0));
}

// May run many times for the same row, so everything it attaches has to be replaced or found
// again. Items filtered out by a search have their rows hidden.
void PopupPicker::BindRow(int a_nIndex, HScrollItem* a_row) {
    if (!a_row) return;
    Item* item = ItemAt(a_nIndex);
    Object& row = a_row->object();
    row.SetActive(item && item->Active);
    if (!item) return;

    Object* label = row.FindChild("Label");
    engine::NativeKeyboardField* field = nullptr;
    if (item->Type == Item::PopupPickerItemType::InputField && label) {
        Object* fieldObj = label->FindChild("InputField");
        // Added once per label; later bindings find it by its name.
        if (!fieldObj) fieldObj = AddInputField(*label, a_nIndex, a_row);
        field = fieldObj ? fieldObj->GetComponent<engine::NativeKeyboardField>() : nullptr;
    }
    Object* buttonObj = row.FindChild("Button");
    engine::Button* button = buttonObj ? buttonObj->GetComponent<engine::Button>() : nullptr;
    // Without this each new binding would add another listener, and a single tap would switch the
    // item on and off again.
    if (button) button->onClick().RemoveAllListeners();
    // Left only after the old listeners are gone, so a hidden row keeps no tap handler.
    if (!item->Active) return;

    if (engine::Text* text = label ? label->GetComponent<engine::Text>() : nullptr)
        text->SetText(item->Label);
    if (field) field->SetText(item->Label);
    ShowCheck(a_row, *item);
    if (button) {
        Ref<PopupPicker> self(this);
        Ref<HScrollItem> rowRef(a_row);
        // Holds the index and a Ref instead of the item or row pointer, and looks both up at the
        // time of the tap.
        button->onClick().AddListener([self, a_nIndex, rowRef] {
            PopupPicker* p = self.Get();
            if (p && !p->Closing()) p->OnTapRow(a_nIndex, rowRef.Get());
        });
    }
}

Object* PopupPicker::AddInputField(Object& a_label, int a_nIndex, HScrollItem* a_row) {
    HScrollRect* list = Scroll.Get();
    Object* source = list && !list->CustomScrollItems.empty() ? list->CustomScrollItems[0].Get() : nullptr;
    if (!source) {
        engine::Log::Warning("PopupPicker " + object().Path() + ": no text-field template for item " +
                             std::to_string(a_nIndex));
        return nullptr;
    }
    const RectTransform* sourceRect = RectTransform::Of(*source);
    // Without a grid to set the cell height, the label is given the height of the field template.
    // A layout element already there is left alone.
    if (!m_grid && !a_label.GetComponent<engine::LayoutElement>() && sourceRect) {
        auto* element = a_label.AddComponent<engine::LayoutElement>();
        element->SetMinHeight(sourceRect->rect().height);
        element->SetPreferredHeight(sourceRect->rect().height);
    }
    Object* clone = Object::Instantiate(*source, &a_label);
    if (!clone) return nullptr;
    // The field shows the item's label itself, so the text beneath it would be drawn twice.
    if (engine::Text* text = a_label.GetComponent<engine::Text>()) text->SetEnabled(false);
    if (RectTransform* rect = RectTransform::Ensure(*clone)) {
        // Anchors in opposite corners with zero offsets stretch the field over the whole label.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
        rect->SetLocalPosition({0, 0, 0});
        rect->SetLocalScale({1, 1, 1});
    }
    // BindRow searches for exactly this name; under another one it would add a new field at every
    // binding.
    clone->SetName("InputField");
    if (auto* field = clone->GetComponent<engine::NativeKeyboardField>()) {
        const Item* item = ItemAt(a_nIndex);
        const std::string placeholder = item ? item->Extra.GetString("Placeholder").value_or("") : "";
        // An item without a placeholder keeps the one from the template.
        if (!placeholder.empty()) field->SetPlaceholder(placeholder);
        Ref<PopupPicker> self(this);
        Ref<HScrollItem> row(a_row);
        field->onEndEdit().AddListener([self, a_nIndex, row](std::string a_strText) {
            PopupPicker* p = self.Get();
            if (p && !p->Closing()) p->OnInputFieldEnd(a_nIndex, row.Get(), a_strText);
        });
    }
    clone->SetActive(true);
    return clone;
}

void PopupPicker::OnTapRow(int a_nIndex, HScrollItem* a_row) {
    Item* item = ItemAt(a_nIndex);
    if (!item) return;
    if (m_nSelectCount > 1) {
        // At the limit a tap on an unchecked item does nothing, while a checked one can still be
        // unchecked to make room.
        if (!item->Check && static_cast<int>(m_selItems.size()) >= m_nSelectCount) return;
        item->Check = !item->Check;
    } else {
        // In single choice a tap on the checked item leaves it checked; the choice can be moved
        // but not tapped away.
        CheckOnly(*item);
    }
    ShowChecks(a_row, *item);
}

void PopupPicker::OnInputFieldEnd(int a_nIndex, HScrollItem* a_row, const std::string& a_strText) {
    Item* item = ItemAt(a_nIndex);
    if (!item) return;
    // The typed text becomes the item's label, which is how it reaches the callback. Text checks
    // the item and clearing it unchecks it.
    item->Label = a_strText;
    item->Check = !a_strText.empty();
    // Above a limit of 1 nothing is unchecked here; the RebuildSelection that follows drops the
    // marks beyond the limit in list order.
    if (item->Check && m_nSelectCount == 1) CheckOnly(*item);
    ShowChecks(a_row, *item);
}

void PopupPicker::CheckOnly(Item& a_item) {
    // Relies on m_selItems holding the checked items as last rebuilt. The old marks go first,
    // because the new item may be one of them.
    for (const ItemPtr& sel : m_selItems)
        if (sel) sel->Check = false;
    m_selItems.clear();
    a_item.Check = true;
}

void PopupPicker::ShowChecks(HScrollItem* a_row, const Item& a_item) {
    // At once, so that a tap made while an earlier list update still runs counts against the right limit.
    RebuildSelection();
    // The touched row changes right away; the others follow with the list update, a few per frame.
    ShowCheck(a_row, a_item);
    if (HScrollRect* list = Scroll.Get()) list->UpdateList(false, {}, kRowsPerFrame, false);
}

// A plain, case-sensitive substring match on the label: "an" finds "Banana" but not "Anna". The
// Check flags are not touched, so an item that is filtered out stays selected.
void PopupPicker::Search(const std::string& a_strText) {
    for (const ItemPtr& item : m_listItems)
        if (item) item->Active = a_strText.empty() || item->Label.find(a_strText) != std::string::npos;
    if (Navigation* nav = Navigation::current()) {
        nav->ShowPopupLoading("", 10.f);
        // Noted only if the popup was really requested, so closing this picker midway can take it
        // down again.
        m_bLoadingShown = true;
    }
    if (HScrollRect* list = Scroll.Get()) list->UpdateList(false, {}, kSearchRowsPerFrame, false);
}

void PopupPicker::Fit() {
    // The fitting happens once, at the end of the first list update; a later search does not move
    // the popup.
    if (UseAutoResize && !m_bResizCheckEnd) {
        HScrollRect* list = Scroll.Get();
        ScrollRectFaster* view = list ? list->scrollRect.Get() : nullptr;
        const RectTransform* content = view ? view->content() : nullptr;
        const float h = content ? content->rect().height : 0.f;
        float shift = 0;
        // With a view 600 high and rows plus margin of 400, scrolling is switched off and the root
        // moves down by 200. If the rows do not fit, the shift stays 0 and the list scrolls.
        if (view && m_fScrollViewHeight >= h + kFitMargin) {
            view->SetEnabled(false);
            shift = m_fScrollViewHeight - (h + kFitMargin);
        }
        if (RectTransform* root = m_layoutRoot.Get())
            root->SetLocalPosition(m_vtLayoutRootPos - Vec3{0, shift, 0});
        m_bResizCheckEnd = true;
    }
    // Cleared so that closing later does not hide a loading popup shown by someone else.
    m_bLoadingShown = false;
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
}

bool PopupPicker::OnBtnEscape() {
    OnBtnCancel();
    return false;
}

void PopupPicker::Answer(ResultCode a_code) {
    // The first answer wins. The flag is set before the callback runs, so a second tap or a
    // callback that answers again ends here.
    if (m_bAnswered || m_bClosing) return;
    m_bAnswered = true;
    ReadBag();
    // The items are shared with the caller, so cancelling puts back the marks they had when the
    // bag was read. The smaller of the two sizes bounds the loop.
    if (a_code == ResultCode::Cancel) {
        const size_t n = std::min(m_listItems.size(), m_bCheckOrigin.size());
        for (size_t i = 0; i < n; ++i)
            if (m_listItems[i]) m_listItems[i]->Check = m_bCheckOrigin[i];
    }
    // Taken as a Ref before the callback, which may already have destroyed the popup when
    // ClosePopup is reached.
    Ref<HPopup> popup = ViewComponent;
    // Copies: the callback may close this popup (and so this script) itself.
    const ItemList selection = m_selItems;
    const HParams bag = Params;
    if (CallbackResult cb = m_cb) cb(a_code, selection, bag);
    ReleaseFrameRate();
    ClosePopup(popup.Get());
}

// Asked by the row, field and search listeners before they act, so late events after an answer,
// during the pop or on a hidden popup change nothing.
bool PopupPicker::Closing() const {
    return m_bAnswered || m_bClosing || IsDestroyed() || !object().activeInHierarchy();
}

// The flag keeps disabling and enabling in pairs: it is set only when a Navigation was there to
// take the call, and a second hold does nothing.
void PopupPicker::HoldFrameRate() {
    if (m_bFrameRateHeld) return;
    Navigation* nav = Navigation::current();
    if (!nav) return;
    nav->DisableFlexibleFrameRate();
    m_bFrameRateHeld = true;
}

void PopupPicker::ReleaseFrameRate() {
    if (!m_bFrameRateHeld) return;
    // Cleared before the call, so the several paths that end the popup together enable the
    // flexible rate once.
    m_bFrameRateHeld = false;
    if (Navigation* nav = Navigation::current()) nav->EnableFlexibleFrameRate();
}

// Acts only while a search of this picker has its loading popup up; Fit clears the flag when the
// search is done.
void PopupPicker::HideOwnLoadingPopup() {
    if (!m_bLoadingShown) return;
    m_bLoadingShown = false;
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
}

VESKO_COMPONENT(PopupPicker, .Base<HDicObject>()
                                 .Field("ViewComponent", &PopupPicker::ViewComponent)
                                 .Field("Scroll", &PopupPicker::Scroll)
                                 .Field("UseRealtimeSearch", &PopupPicker::UseRealtimeSearch)
                                 .Field("UseAutoResize", &PopupPicker::UseAutoResize)
                                 .Method("OnBtnDone", &PopupPicker::OnBtnDone)
                                 .Method("OnBtnCancel", &PopupPicker::OnBtnCancel)
                                 .Method("OnBtnEscape", &PopupPicker::OnBtnEscape));

}  // namespace vesko
