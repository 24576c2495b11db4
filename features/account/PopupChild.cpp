/*
 * Drives a side drawer that lists the children in the data cache and changes which of them is
 * selected. OnInit attaches the list's listeners first and asks for rows last; BindRow then fills
 * a row directly or, when it has a photo, through BindRowTask, and both paths end in FinishRow.
 * The button lock doubles as the sliding flag: SlideIn and OnBtnClose take it, and
 * OnVisibleAnimationEnd gives it back. Deferred callbacks keep a Ref to the drawer and check it,
 * since the drawer may be gone when they run.
 */
#include "features/account/PopupChild.h"

#include <optional>
#include <string>

#include "app/core/model/AppData.h"
#include "framework/core/data/HParams.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Language.h"
#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupBag.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

std::string Member(const HKeyValueDataNode& a_row, const char* a_szKey) {
    const HKeyValueDataNode* node = a_row.FindChild(a_szKey);
    return node ? node->Value() : "";
}

int64_t IdOf(const HKeyValueDataNode& a_row) {
    return static_cast<int64_t>(HString::ToAtoi(Member(a_row, "_id"), 0));
}

// Puts the count into the language text wherever it holds "[n]": a text "[n] days" with 12 gives
// "12 days".
std::string WithCount(const char* a_szKey, int64_t a_nCount) {
    std::string text = Language::GetString(a_szKey);
    HString::ReplaceAll(text, "[n]", std::to_string(a_nCount));
    return text;
}

}  // namespace

std::string PopupChild::AgeText(const std::string& a_strBirthday, const DateTime& a_now) {
    const std::optional<DateTime> born = HString::TryParseDateTime(a_strBirthday);
    if (!born) return "";
    // 86400000 is the milliseconds of a day, and the integer division drops a started day: 36
    // hours after the birthday gives 1. A birthday in the future gives zero or a negative number,
    // which takes the branch for days.
    const int64_t days = (a_now.ToLocalMilliseconds() - born->ToLocalMilliseconds()) / 86400000;
    // 29 days still read as days; 30 days fall through to the months and give 30 / 30 = 1.
    if (days < 30) return WithCount("baby_born_to_day", days);
    // 1801 days (60.03 months) already reads as years.
    if (static_cast<double>(days) / 30.0 > 60.0) return WithCount("user_age_n", days / 365);
    // The division drops the rest, so 59 days give 1 month. 1800 days are exactly 60.0, not above
    // it, and give 60 months; one day more gives 1801 / 365 = 4 years.
    return WithCount("baby_born_to_month", days / 30);
}

std::string PopupChild::SelectionToast(const std::string& a_strName) {
    const std::string text = Language::GetString("sel_baby");
    if (a_strName.empty()) return text;
    const std::string name =
        Language::LANGUAGE_TYPE() == 0 ? HString::GetComleteWordByJongsung(a_strName) : a_strName;
    return name + " " + text;
}

void PopupChild::OnInit() {
    TakeBag();
    InitDicObject();
    AppData& model = AppData::current();
    // Taken before a row can be tapped: OnInvisibleAnimationEnd compares it with the selection at
    // closing.
    m_nOriginSelBabyID = model.DataCache.SelBabyID();

    const engine::Ref<PopupChild> self(this);
    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<HScrollRect>());
    if (HScrollRect* list = m_scrollRect.Get()) {
        // On a refresh the selectors gathered from the earlier rows are dropped before FinishRow
        // adds the new ones; otherwise OnSelect would go on walking through stale entries.
        list->OnItemUpdateBegin.AddListener([self](bool a_bRefresh) {
            PopupChild* p = self.Get();
            if (!p || !a_bRefresh) return;
            if (HScrollRect* l = p->m_scrollRect.Get()) l->ScrollToTop();
            p->m_ltBabyItemSel.clear();
        });
        list->OnItemUpdate.AddListener([self](int a_nIndex, HScrollItem* a_item, engine::RectTransform*) {
            if (PopupChild* p = self.Get()) p->BindRow(a_nIndex, a_item);
        });
    } else {
        engine::Log::Error("PopupChild " + object().Path() + ": no list \"ScrollRect\"");
    }

    popup_script::Wire(*this, "BtnBG", &PopupChild::OnBtnClose);
    popup_script::Wire(*this, "BtnAddChild", &PopupChild::OnBtnAddBaby);
    HDicMark* panel = DicMarks["Layout"];
    m_slide.Bind(panel ? &panel->object() : nullptr, _Animation.Get());
    m_slide.SetBackground(0, false);
    m_slide.HoldFullFrameRate();
    RunNextFrameOnMainThread(
        [self] {
            if (PopupChild* p = self.Get()) p->SlideIn();
        },
        1);

    const int count = model.DataCache.BabyList().Count();
    // Asked for last, once the listeners above are attached, because BindRow is reached only
    // through them. With no children no update is requested.
    if (count > 0 && m_scrollRect) m_scrollRect->UpdateList(count, false, {}, kRowsPerFrame, false);
}

void PopupChild::SlideIn() {
    // A row's texts are set when its photo answers, and the first layout of a text size the process has
    // not used yet loads a font set (2 to 3 ms): made here ahead, one text a frame while the slide has
    // little else to draw, so that the frame the first rows appear in only draws them.
    if (const HKeyValueDataNode::Ptr first = AppData::current().DataCache.BabyList()[0]) {
        MeasureRowTextAhead("InnerArea/Texts/TextInfo", AgeText(Member(*first, "birthday"), HTime::Now()));
        const engine::Ref<PopupChild> self(this);
        // The name is copied into the callback, as the cached list may have been reloaded by the
        // next frame.
        RunNextFrameOnMainThread(
            [self, name = Member(*first, "name")] {
                if (PopupChild* p = self.Get()) p->MeasureRowTextAhead("InnerArea/Texts/TextName", name);
            },
            1);
    }
    // Until OnVisibleAnimationEnd unlocks them, OnBtnClose ignores presses, so a close cannot
    // start against a running slide-in.
    LockButtons();
    m_slide.FreezePanel();
    const engine::Ref<PopupChild> self(this);
    m_slide.Slide(-kSlideDistance, kSlideInSeconds, 0, DrawerSlide::kDimAlpha, kFadeInSeconds, [self] {
        if (PopupChild* p = self.Get()) p->OnVisibleAnimationEnd();
    });
}

void PopupChild::MeasureRowTextAhead(const char* a_szPath, std::string a_strSample) {
    HScrollRect* list = m_scrollRect.Get();
    // The style is read from the row template, so this works before a single row exists. If the
    // list, the template, the object at the path or its Text is missing, nothing is measured and
    // the rows bind as usual.
    engine::Object* row = list ? list->ScrollItemObj.Get() : nullptr;
    engine::Object* source = row ? row->Find(a_szPath) : nullptr;
    const engine::Text* text = source ? source->GetComponent<engine::Text>() : nullptr;
    if (!text) return;
    // A layout of no object: nothing is drawn or changes in the scene, only the font set it loads stays.
    m_measuredAhead.push_back(text->LoadFontAhead(std::move(a_strSample)));
}

void PopupChild::OnVisibleAnimationEnd() {
    UnlockButtons();
    m_bOpen = true;
    const engine::Ref<PopupChild> self(this);
    RunNextFrameOnMainThread(
        [self] {
            // A close that began meanwhile keeps the rate until its slide ends.
            if (PopupChild* p = self.Get(); p && !p->IsButtonsLock()) p->m_slide.ReleaseFullFrameRate();
        },
        kSettleFrames);
}

// Closing takes three steps: the lock here, the slide a frame later, and the pop with the report
// to the opener in OnInvisibleAnimationEnd. Nothing unlocks the buttons on this path, so no second
// close can follow.
void PopupChild::OnBtnClose() {
    if (IsButtonsLock()) return;
    m_bOpen = false;
    m_slide.HoldFullFrameRate();
    // Locked at once: a second press before the next frame must not start a second close.
    LockButtons();
    const engine::Ref<PopupChild> self(this);
    RunNextFrameOnMainThread(
        [self] {
            PopupChild* p = self.Get();
            if (!p) return;
            p->m_slide.Slide(kSlideDistance, kSlideOutSeconds, DrawerSlide::kDimAlpha, 0, kSlideOutSeconds,
                             [self] {
                                 if (PopupChild* q = self.Get()) q->OnInvisibleAnimationEnd();
                             });
        },
        1);
}

void PopupChild::OnInvisibleAnimationEnd() {
    m_slide.ReleaseFullFrameRate();
    // Compares only the ends: opened with child 5, then tapping 7 and 5 again reports false.
    const bool changed = m_nOriginSelBabyID != AppData::current().DataCache.SelBabyID();
    // Taken before the pop: the opener learns of the change once the drawer has left the popup stack.
    HRunnable::FuncT<bool> cb;
    // The callback is copied because Params belongs to the drawer, which the pop below may
    // destroy; after the pop only local values are used.
    if (const auto* stored = popup_bag::Read<HRunnable::FuncT<bool>>(Params, "cb", "PopupChild"))
        cb = *stored;
    if (Navigation* nav = Navigation::current()) nav->PopPopup(true);
    if (cb) cb(changed);
}

// A back key pressed during a slide is swallowed: OnBtnClose ignores it and the answer is still
// false.
bool PopupChild::OnBtnEscape() {
    OnBtnClose();
    return false;
}

void PopupChild::BindRow(int a_nIndex, HScrollItem* a_item) {
    HKeyValueData& children = AppData::current().DataCache.BabyList();
    // BindRowTask carries this node, not the index, so the row gets the child it was bound for
    // even if the cached list changes during the photo load.
    const HKeyValueDataNode::Ptr child = children[a_nIndex];
    if (!child || !a_item) return;
    const std::string photo = Member(*child, "url_baby_photo");
    if (photo.empty()) {
        FinishRow(child, *a_item);
        return;
    }
    // Owned by the drawer: a load that answers after it is gone ends with it and changes nothing.
    StartFrameTask(BindRowTask(child, engine::Ref<HScrollItem>(a_item), photo));
}

// The arguments are taken by value: the task outlives BindRow while the photo loads, and
// references to its locals would dangle.
engine::FrameTask PopupChild::BindRowTask(HKeyValueDataNode::Ptr a_child, engine::Ref<HScrollItem> a_item,
                                          std::string a_strPhotoUrl) {
    engine::SpriteHandle sprite = co_await HResLoader::LoadSpriteAsync(a_strPhotoUrl, true);
    HScrollItem* item = a_item.Get();
    if (!item || IsDestroyed()) co_return;
    // A failed load keeps the picture the row already has, and the texts and buttons are bound all
    // the same.
    if (sprite)
        if (engine::Object* photo = item->object().Find("InnerArea/PhotoArea/ImgPhoto"))
            if (engine::Image* image = photo->GetComponent<engine::Image>()) image->SetSprite(sprite);
    FinishRow(a_child, *item);
}

void PopupChild::FinishRow(const HKeyValueDataNode::Ptr& a_child, HScrollItem& a_item) {
    engine::Object& row = a_item.object();
    const int64_t id = IdOf(*a_child);
    const std::string name = Member(*a_child, "name");
    if (engine::Object* text = row.Find("InnerArea/Texts/TextName"))
        if (engine::Text* t = text->GetComponent<engine::Text>()) t->SetPlainText(name);
    if (engine::Object* text = row.Find("InnerArea/Texts/TextInfo"))
        if (engine::Text* t = text->GetComponent<engine::Text>())
            t->SetText(AgeText(Member(*a_child, "birthday"), HTime::Now()));

    const engine::Ref<PopupChild> self(this);
    // Shown for the row's look; the device pairing it stands for is not offered here.
    if (engine::Object* ble = row.Find("InnerArea/Buttons/BtnBluetooth"))
        if (engine::Button* b = ble->GetComponent<engine::Button>()) b->onClick().AddListener([] {});
    if (engine::Object* modify = row.Find("InnerArea/Buttons/BtnModify"))
        if (engine::Button* b = modify->GetComponent<engine::Button>())
            b->onClick().AddListener([self, id] {
                if (PopupChild* p = self.Get()) p->OnModify(id);
            });

    HColorSelector* selector = row.GetComponent<HColorSelector>();
    const engine::Ref<HColorSelector> selRef(selector);
    if (engine::Button* b = row.GetComponent<engine::Button>())
        b->onClick().AddListener([self, id, selRef, name] {
            if (PopupChild* p = self.Get()) p->OnSelect(id, selRef, name);
        });
    if (selector) {
        // Read at binding time, not at opening: a row whose photo answers after a tap on another
        // row still gets the current selection.
        selector->Select(id == AppData::current().DataCache.SelBabyID() ? 1 : 0);
        m_ltBabyItemSel.push_back(selRef);
    }
    ++m_nBoundRows;
}

void PopupChild::OnSelect(int64_t a_nBabyID, const engine::Ref<HColorSelector>& a_selector,
                          const std::string& a_strName) {
    // Clears each gathered selector before lighting the tapped one, so the earlier choice does not
    // stay lit; rows destroyed meanwhile give null and are skipped.
    for (const engine::Ref<HColorSelector>& sel : m_ltBabyItemSel)
        if (HColorSelector* s = sel.Get()) s->Select(0);
    AppData::current().DataCache.SetSelBabyID(a_nBabyID);
    if (HColorSelector* s = a_selector.Get()) s->Select(1);
    if (Navigation* nav = Navigation::current())
        nav->ShowToast(SelectionToast(a_strName), 3.0f, UIToast::TOAST_POS::POS_BOTTOM);
}

void PopupChild::OnModify(int64_t a_nBabyID) {
    if (Navigation* nav = Navigation::current())
        nav->PushView(
            "ViewAddBaby",
            HParams::Create().SetString("Mode", "Modify").SetInt("BabyID", static_cast<int>(a_nBabyID)));
    CloseNow();
}

void PopupChild::OnBtnAddBaby() {
    // Any mode but "Modify" and "Covid19" makes ViewAddBaby start a new child; the callback it
    // runs after a save has nothing to do here.
    if (Navigation* nav = Navigation::current())
        nav->PushView(
            "ViewAddBaby",
            HParams::Create().SetString("Mode", "Add").Set("Callback", HRunnable::FuncT<HParams>([](HParams) {
                                                           })));
    CloseNow();
}

void PopupChild::CloseNow() {
    if (Navigation* nav = Navigation::current()) nav->PopPopup(true);
}

// After an animated close this is a second release with nothing held, so ReleaseFullFrameRate must
// accept that.
void PopupChild::OnDestroy() {
    // Closed at once while the rate was held: the release that was due never comes.
    m_slide.ReleaseFullFrameRate();
    PublishedScript::OnDestroy();
}

VESKO_COMPONENT(PopupChild, .Base<HDicObject>()
                                .Field("ViewComponent", &PopupChild::ViewComponent)
                                .Field("_Animation", &PopupChild::_Animation)
                                .Method("OnInit", &PopupChild::OnInit)
                                .Method("OnBtnEscape", &PopupChild::OnBtnEscape)
                                .Method("OnBtnClose", &PopupChild::OnBtnClose)
                                .Method("OnBtnAddBaby", &PopupChild::OnBtnAddBaby));

}  // namespace vesko
