// The popup half of the view stack: the popup stack with its sorting orders, the dimmed background, the
// loading popup and the toasts.
#include <algorithm>
#include <utility>

#include "framework/ui/UiHooks.h"
#include "framework/ui/navigation/HNavigation.h"
#include "framework/ui/navigation/PopupBG.h"
#include "framework/ui/navigation/PopupLoading.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Log.h"

namespace vesko {

using engine::Ref;

namespace {

// Compares by identity, with both sides taken as HView so that a plain view can be looked up too.
// A null item would match a dead reference, so callers must pass a real one.
bool Holds(const std::vector<Ref<HPopup>>& a_list, const HView* a_item) {
    return std::any_of(a_list.begin(), a_list.end(), [a_item](const Ref<HPopup>& r) {
        return static_cast<const HView*>(r.Get()) == a_item;
    });
}

// Removing a popup that is not in the list does nothing, which lets the pop methods call this
// without looking first.
void Remove(std::vector<Ref<HPopup>>& a_list, const HPopup* a_item) {
    std::erase_if(a_list, [a_item](const Ref<HPopup>& r) { return r.Get() == a_item; });
}

void PruneDead(std::vector<Ref<HPopup>>& a_list) {
    std::erase_if(a_list, [](const Ref<HPopup>& r) { return r.Get() == nullptr; });
}

// A snapshot in list order, topmost first. Walking the copy lets the caller remove entries from
// the real list meanwhile, but the raw pointers in it do not keep a popup alive.
std::vector<HPopup*> LivePopups(const std::vector<Ref<HPopup>>& a_list) {
    std::vector<HPopup*> out;
    out.reserve(a_list.size());
    for (const Ref<HPopup>& r : a_list)
        if (HPopup* p = r.Get()) out.push_back(p);
    return out;
}

// An overlay destroyed through the recycle bin stays reachable for a few passes; it must not be shown again.
template <class T>
T* Reusable(T* a_overlay) {
    return a_overlay && !a_overlay->IsDestroyed() ? a_overlay : nullptr;
}

}  // namespace

HPopup* HNavigation::PushPopup(HPopup* a_view) { return PushPopup(a_view, HParams(), true); }

// The popup goes to the front of the list, hides what lies under it and is announced. The list is
// changed under the lock, while the background is placed after the lock has been released.
HPopup* HNavigation::PushPopup(HPopup* a_view, HParams a_params, bool a_bShowAlphaBG) {
    if (!a_view) return nullptr;
    PopupList& popups = *m_ltPopups;
    {
        std::lock_guard guard(popups.lock);
        PruneDead(popups.popups);
        // The bag is in place before the object is activated, so that code run by the activation
        // already sees the new parameters.
        a_view->Params = std::move(a_params);
        a_view->object().SetActive(true);
        // The counter rises with each push, and popping does not lower it, so a new popup sorts
        // above all earlier ones. The step leaves room for the background: were it 10, popups at
        // 100 and 110 would have the background at 109.
        m_nPopupOrderCur += kPopupOrderStep;
        a_view->SetPopupOrder(m_nPopupOrderCur);
        // A popup that is already open gets the new bag and the highest order, but keeps its place
        // in the list. Nothing is hidden or announced again, and the background step below is
        // skipped.
        if (Holds(popups.popups, a_view)) return a_view;
        // The new popup is not in the list yet, so this loop switches off only the others.
        for (HPopup* p : LivePopups(popups.popups)) p->SetActiveIncludeChildren(false);
        if (HView* top = TopView()) top->SetActiveIncludeChildren(false);
        a_view->SetActiveIncludeChildren(true);
        a_view->SetVisible(true);
        const auto hooks = UiHooks::Get();
        hooks->HideAdmobBanner();
        hooks->HideExtAdBanner();
        popups.popups.insert(popups.popups.begin(), Ref<HPopup>(a_view));
        // The internal step comes first, so CurrentPopup already names the new popup when
        // OnPopupVisible runs.
        _OnPopupVisible(a_view);
        OnPopupVisible(a_view);
    }
    if (a_bShowAlphaBG && GetPopupCount() > 0) ShowPopupBG(false);
    return a_view;
}

HPopup* HNavigation::PushPopup(std::string_view a_strPopupName) {
    return PushPopup(a_strPopupName, HParams(), true);
}

HPopup* HNavigation::PushPopup(std::string_view a_strPopupName, HParams a_params, bool a_bShowAlphaBG) {
    if (a_strPopupName.empty()) return nullptr;
    const std::string name = ReplaceViewName(a_strPopupName);
    for (const auto& t : ChildPopups) {
        // The first template whose root name matches is used. If it cannot be instantiated the
        // search ends with null rather than trying later ones, and the warning below is not
        // logged.
        if (TemplateRootName(t) != name) continue;
        HPopup* popup = InstantiatePopup(t, name);
        return popup ? PushPopup(popup, std::move(a_params), a_bShowAlphaBG) : nullptr;
    }
    engine::Log::Warning("HNavigation.PushPopup: no popup template is named " + name);
    return nullptr;
}

HPopup* HNavigation::PushPopup(int a_nChildPopupIndex) {
    return PushPopup(a_nChildPopupIndex, HParams(), true);
}

HPopup* HNavigation::PushPopup(int a_nChildPopupIndex, HParams a_params, bool a_bShowAlphaBG) {
    // The range is checked while the index is still signed; a -1 cast to size_t would become a
    // huge index.
    if (a_nChildPopupIndex < 0 || a_nChildPopupIndex >= static_cast<int>(ChildPopups.size())) return nullptr;
    HPopup* popup = InstantiatePopup(ChildPopups[static_cast<size_t>(a_nChildPopupIndex)], "");
    return popup ? PushPopup(popup, std::move(a_params), a_bShowAlphaBG) : nullptr;
}

HPopup* HNavigation::InstantiatePopup(const engine::TemplateRef& a_template, std::string_view a_strName) {
    HPopup* popup = InstantiateTemplate<HPopup>(a_template, &object());
    // The object is given the name it was asked for, which is what PopPopup by name compares with.
    // A push by index passes an empty name and leaves the object's name alone.
    if (popup && !a_strName.empty()) popup->object().SetName(std::string(a_strName));
    return popup;
}

// Brings back whatever lay under the popup just closed: the next popup, or the top view once no
// popup is left. Callers take the closed one off the list first, or it would be brought back
// itself.
void HNavigation::AfterPopupRemoved() {
    HPopup* top = TopPopup();
    if (!top) {
        HidePopupBG();
        if (HView* view = TopView()) {
            view->SetVisible(true);
            view->SetActiveIncludeChildren(true);
            _OnViewChanged(view);
            OnViewChanged(view);
        }
        return;
    }
    top->SetActiveIncludeChildren(true);
    // The order is taken from the popup now on top, not from the counter, which still holds the
    // highest order handed out. If the popup at 110 closes and one at 100 remains, the background
    // moves to 99.
    if (PopupBG* bg = Reusable(PopupBG::current())) bg->SetPopupOrder(top->PopupOrder() - 1);
    _OnPopupVisible(top);
    OnPopupVisible(top);
}

void HNavigation::PopPopup(HPopup* a_view, bool a_bDestroyPopPopup) {
    if (!a_view) return;
    PopupList& popups = *m_ltPopups;
    std::lock_guard guard(popups.lock);
    // A popup that is not in the list is still hidden and announced, and the layer below is still
    // restored. The loading popup relies on this method whether or not it is currently pushed.
    Remove(popups.popups, a_view);
    a_view->SetVisible(false);
    OnPopupInvisible(a_view);
    _OnPopupInvisible(a_view);
    // Destroyed after both notifications, so that their handlers are not handed a popup this call
    // has already destroyed.
    if (a_bDestroyPopPopup) a_view->Destroy();
    AfterPopupRemoved();
}

void HNavigation::PopPopup(bool a_bDestroyPopPopup) {
    PopupList& popups = *m_ltPopups;
    {
        std::lock_guard guard(popups.lock);
        // Dropping dead references first makes sure that front() is a live popup, so top needs no
        // null check.
        PruneDead(popups.popups);
        if (!popups.popups.empty()) {
            HPopup* top = popups.popups.front().Get();
            top->SetVisible(false);
            if (a_bDestroyPopPopup) top->Destroy();
            Remove(popups.popups, top);
            OnPopupInvisible(top);
            _OnPopupInvisible(top);
        }
        // Also runs when the stack was already empty; the background is then hidden and the top
        // view is shown and announced again.
        AfterPopupRemoved();
    }
    if (GetPopupCount() == 0) UiHooks::Get()->RefreshBanner(false);
}

void HNavigation::PopPopup(std::string_view a_strPopupName, bool a_bDestroyPopView) {
    if (a_strPopupName.empty()) return;
    const std::string name = ReplaceViewName(a_strPopupName);
    const std::vector<HPopup*> popups = LivePopups(m_ltPopups->popups);
    std::vector<Ref<HPopup>> matching;
    // Collected from the bottom of the stack upwards, so the topmost match is closed last.
    for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        if ((*it)->object().name() == name) matching.emplace_back(*it);
    // References rather than raw pointers, because closing one popup can run handlers that destroy
    // another; one that is gone by its turn is skipped.
    for (const Ref<HPopup>& p : matching)
        if (HPopup* popup = p.Get()) PopPopup(popup, a_bDestroyPopView);
}

void HNavigation::PopPopupAll(bool a_bDestroyPopPopup) {
    PopupList& popups = *m_ltPopups;
    {
        std::lock_guard guard(popups.lock);
        const std::vector<HPopup*> open = LivePopups(popups.popups);
        // Closes from the bottom upwards without AfterPopupRemoved, so covered popups are not
        // brought back one after another while the stack is emptied.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            HPopup* popup = *it;
            popup->SetVisible(false);
            Remove(popups.popups, popup);
            OnPopupInvisible(popup);
            _OnPopupInvisible(popup);
            if (a_bDestroyPopPopup) popup->Destroy();
        }
        popups.popups.clear();
    }
    if (HView* view = TopView()) {
        view->SetActiveIncludeChildren(true);
        _OnViewChanged(view);
        OnViewChanged(view);
    }
    HidePopupBG();
    HidePopupLoading();
}

// Not a plain getter: the popup it returns is also made visible. The result is null when no popup
// is open.
HPopup* HNavigation::GetCurPopup() {
    HPopup* top = TopPopup();
    if (top) top->SetVisible(true);
    return top;
}

int HNavigation::GetPopupCount() const {
    const auto& popups = m_ltPopups->popups;
    // Counts live references only, so a popup destroyed elsewhere drops out of the count even
    // before the list is pruned.
    return static_cast<int>(
        std::count_if(popups.begin(), popups.end(), [](const Ref<HPopup>& r) { return r.Get(); }));
}

bool HNavigation::IsSubPopup(const HView* a_view) const {
    // Needed because a dead reference reads as null, and a null view would then be found in the
    // list.
    if (!a_view) return false;
    std::lock_guard guard(m_ltPopups->lock);
    return Holds(m_ltPopups->popups, a_view);
}

void HNavigation::_OnPopupVisible(HPopup* a_curView) {
    CurrentPopup.Reset(a_curView);
    OnViewChangedListener.Invoke(a_curView);
}

void HNavigation::_OnPopupInvisible(HPopup* a_curView) {
    // Closing a popup that is not the current one leaves CurrentPopup alone and does not call the
    // listener.
    if (CurrentPopup.Get() != a_curView) return;
    CurrentPopup.Reset(TopPopup());
    OnViewChangedListener.Invoke(GetTopView());
}

PopupBG* HNavigation::CreatePopupBG() {
    if (PopupBG* bg = Reusable(PopupBG::current())) return bg;
    return InstantiateTemplate<PopupBG>(_PopupBG, &object());
}

void HNavigation::ShowPopupBG(bool a_bTopLayer) {
    PopupBG* bg = CreatePopupBG();
    if (!bg) return;
    // With the counter at 110 the background goes to 109, just under the newest popup, or to 111
    // with a_bTopLayer, which covers that popup too.
    bg->SetPopupOrder(a_bTopLayer ? m_nPopupOrderCur + 1 : m_nPopupOrderCur - 1);
    bg->object().SetActive(true);
}

void HNavigation::HidePopupBG() {
    // The background is only switched off, not destroyed, so that the next ShowPopupBG can use it
    // again.
    if (PopupBG* bg = PopupBG::current()) bg->object().SetActive(false);
}

void HNavigation::AllocPopupBG() {
    // Read before CreatePopupBG, after which a new background and an old one look alike. Only a
    // new one is switched off; one already on screen stays as it is.
    const bool existed = Reusable(PopupBG::current()) != nullptr;
    PopupBG* bg = CreatePopupBG();
    if (bg && !existed) bg->object().SetActive(false);
}

void HNavigation::ShowToast(const std::string& a_strMessage, float a_fShowTime, UIToast::TOAST_POS a_pos) {
    if (a_strMessage.empty()) return;
    UIToast* toast = Reusable(UIToast::current());
    if (!toast) toast = InstantiateTemplate<UIToast>(Toast, &object());
    if (toast) toast->ShowToast(a_strMessage, a_fShowTime, a_pos);
}

// Finds or creates the toast exactly as ShowToast does; the two differ only in the toast method
// that takes the message.
void HNavigation::AddToast(const std::string& a_strMessage, float a_fShowTime, UIToast::TOAST_POS a_pos) {
    if (a_strMessage.empty()) return;
    UIToast* toast = Reusable(UIToast::current());
    if (!toast) toast = InstantiateTemplate<UIToast>(Toast, &object());
    if (toast) toast->AddToast(a_strMessage, a_fShowTime, a_pos);
}

void HNavigation::ShowPopupLoading(const std::string& a_strMessage, float a_fBackBtnDelay) {
    PopupLoading* loading = Reusable(PopupLoading::current());
    if (!loading) {
        loading = InstantiateTemplate<PopupLoading>(_PopupLoading, &object());
        if (!loading) return;
        // A new one waits hidden, so that its push shows it with this show's bag like every later show.
        loading->SetVisible(false);
    } else {
        // PushPopup returns early for a popup that is still in the list. Taking it off first makes
        // the push below run in full, so it lands on top and is announced again.
        PopPopup(loading, false);
    }
    loading->SetMessage(a_strMessage);
    loading->RefreshBackBtnTimer();
    HParams bag;
    bag.SetString("MSG", a_strMessage).SetFloat("BACK_BTN_TIME", a_fBackBtnDelay);
    PushPopup(loading, std::move(bag), true);
}

void HNavigation::HidePopupLoading() {
    // The popup is kept rather than destroyed, so the next ShowPopupLoading finds it again.
    if (PopupLoading* loading = Reusable(PopupLoading::current())) PopPopup(loading, false);
}

bool HNavigation::IsShowPopupLoading() const {
    const PopupLoading* loading = Reusable(PopupLoading::current());
    // Looks at the object's active flag, not at the popup list.
    return loading && loading->object().activeSelf();
}

}  // namespace vesko
