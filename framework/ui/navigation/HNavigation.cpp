/*
 * Keeps named stacks of views, with the front element on top, and shows the top of the selected
 * one. Selecting a stack sets m_ltViews; pushes and pops then change that list, hide the views
 * that are covered or removed, and report the new top through _OnViewChanged and OnViewChanged. A
 * push aimed at another stack only parks the view there, hidden, until that stack is selected. The
 * lists hold references that turn null when a view is destroyed, so they are pruned or filtered
 * before use. While a popup is open, the top view is visible but not active.
 */
#include "framework/ui/navigation/HNavigation.h"

#include <algorithm>
#include <utility>

#include "framework/core/text/Config.h"
#include "framework/ui/navigation/PopupBG.h"
#include "framework/ui/navigation/PopupLoading.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/LanguageUpdatable.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"

namespace vesko {

using engine::Ref;

namespace {

// The comparison uses the resolved pointer, so a null a_item would match the entries whose view is
// gone. Callers rule out null first; the same holds for Erase.
template <class T>
bool Contains(const std::vector<Ref<T>>& a_list, const T* a_item) {
    return std::any_of(a_list.begin(), a_list.end(), [a_item](const Ref<T>& r) { return r.Get() == a_item; });
}

template <class T>
void Erase(std::vector<Ref<T>>& a_list, const T* a_item) {
    std::erase_if(a_list, [a_item](const Ref<T>& r) { return r.Get() == a_item; });
}

// Views the engine destroyed behind the stack's back (a scene load, a caller's own Destroy) drop out.
template <class T>
void Prune(std::vector<Ref<T>>& a_list) {
    std::erase_if(a_list, [](const Ref<T>& r) { return r.Get() == nullptr; });
}

// Copies out the live entries, top first, so that a loop can go on while the list itself changes.
// The raw pointers do not notice a view destroyed in the meantime, which is why PopView by name
// and UpdateLanguage wrap them in Ref again.
template <class T>
std::vector<T*> Live(const std::vector<Ref<T>>& a_list) {
    std::vector<T*> out;
    out.reserve(a_list.size());
    for (const Ref<T>& r : a_list)
        if (T* t = r.Get()) out.push_back(t);
    return out;
}

// Dead entries are skipped but not removed, so this works on a const list, and the view below a
// destroyed top counts as the top at once.
template <class T>
T* First(const std::vector<Ref<T>>& a_list) {
    for (const Ref<T>& r : a_list)
        if (T* t = r.Get()) return t;
    return nullptr;
}

// The list's size would include entries whose view is gone, so the live ones are counted one by
// one.
template <class T>
int CountLive(const std::vector<Ref<T>>& a_list) {
    return static_cast<int>(
        std::count_if(a_list.begin(), a_list.end(), [](const Ref<T>& r) { return r.Get(); }));
}

}  // namespace

HNavigation::HNavigation() = default;

// Copies the templates, the popup and view references and the listener, but none of the stacks,
// the selected stack name or the active flag. The copy therefore has no views pushed and gets its
// own stack in Awake or at its first push.
HNavigation::HNavigation(const HNavigation& a_other)
    : HView(a_other),
      ChildViews(a_other.ChildViews),
      ChildPopups(a_other.ChildPopups),
      OnViewChangedListener(a_other.OnViewChangedListener),
      _PopupBG(a_other._PopupBG),
      Toast(a_other.Toast),
      _PopupLoading(a_other._PopupLoading),
      _PopupAlert(a_other._PopupAlert),
      _PopupAlert2(a_other._PopupAlert2),
      _PopupInputText(a_other._PopupInputText),
      _PopupInputText2(a_other._PopupInputText2),
      _PopupSimplePicker(a_other._PopupSimplePicker),
      _PopupSimplePicker2(a_other._PopupSimplePicker2),
      _PopupSimplePickerH(a_other._PopupSimplePickerH),
      _PopupPicker(a_other._PopupPicker),
      _PopupPickerFull(a_other._PopupPickerFull),
      _PopupPicker2(a_other._PopupPicker2),
      _PopupDatePicker(a_other._PopupDatePicker),
      _PopupDatePickerRetStr(a_other._PopupDatePickerRetStr),
      _PopupScrollPicker(a_other._PopupScrollPicker),
      _PopupSelect(a_other._PopupSelect),
      _ViewWeb(a_other._ViewWeb),
      _ViewPushMessage(a_other._ViewPushMessage),
      _ViewImage(a_other._ViewImage),
      _ViewImageCrop(a_other._ViewImageCrop) {}

HNavigation::~HNavigation() = default;

void HNavigation::Awake() {
    HView::Awake();
    // Views pushed before this hook already sit in the "Default" stack that CurrentStack made, so
    // the selection finds them and pushes their top again instead of starting empty.
    SelectViewStack("Default");
}

// Maps a screen name through the config's REPLACE_VIEWS node, where the child with that name holds
// the new one. The result is not looked up again: with A mapped to B and B to C, A gives B.
// Without the node or a matching child the name comes back unchanged.
std::string HNavigation::ReplaceViewName(std::string_view a_strName) {
    const HKeyValueDataNode::Ptr replace = Config::GetNode("REPLACE_VIEWS");
    if (replace)
        if (const HKeyValueDataNode* to = replace->FindChild(a_strName)) return to->Value();
    return std::string(a_strName);
}

std::shared_ptr<HNavigation::ViewList> HNavigation::FindOrCreateStack(const std::string& a_strName) {
    auto it = m_dicViewStacks.find(a_strName);
    if (it != m_dicViewStacks.end()) return it->second;
    auto stack = std::make_shared<ViewList>();
    // A stack has to be in both containers: the map finds it by name, and the list lets
    // SelectViewStack hide the views of all the others. Both share one object with m_ltViews, so
    // comparing pointers tells whether two stacks are the same.
    m_dicViewStacks.emplace(a_strName, stack);
    m_ltViewStacks.push_back(stack);
    return stack;
}

HNavigation::ViewList& HNavigation::CurrentStack() {
    // Calls before the creation hook find the stack it would select.
    if (!m_ltViews) {
        m_strViewStackName = "Default";
        m_ltViews = FindOrCreateStack(m_strViewStackName);
    }
    return *m_ltViews;
}

// Unlike CurrentStack this creates nothing, so it returns null as long as no stack has been
// selected.
HView* HNavigation::TopView() const { return m_ltViews ? First(m_ltViews->views) : nullptr; }

// Relies on m_ltPopups being set; only m_ltViews may still be null.
HPopup* HNavigation::TopPopup() const { return First(m_ltPopups->popups); }

void HNavigation::SelectViewStack(std::string_view a_strStackName) {
    m_strViewStackName = a_strStackName.empty() ? std::string("Default") : std::string(a_strStackName);
    m_ltViews = FindOrCreateStack(m_strViewStackName);
    for (const auto& stack : m_ltViewStacks) {
        if (stack == m_ltViews) continue;
        for (HView* v : Live(stack->views)) v->SetVisible(false);
    }
    ViewList& current = *m_ltViews;
    Prune(current.views);
    // Selecting an empty stack ends here, with the views of the other stacks hidden and no change
    // announced.
    if (current.views.empty()) return;
    HView* top = current.views.front().Get();
    // The top is taken out before it is pushed again, because PushView returns early for a view
    // that is already on top and would neither show nor announce it. Its own bag is passed back
    // in, so it survives PushView's assignment to Params.
    current.views.erase(current.views.begin());
    HParams params = top->Params;
    PushView(top, std::move(params), "");
}

HView* HNavigation::PushView(HView* a_view) { return PushView(a_view, HParams(), ""); }

HView* HNavigation::PushView(HView* a_view, HParams a_params, std::string_view a_strViewStack) {
    if (!a_view) return nullptr;
    // Has to come before the name is read: when no stack is selected yet, this call sets
    // m_strViewStackName, which the next line uses as the default.
    ViewList& current = CurrentStack();
    const std::string stackName = a_strViewStack.empty() ? m_strViewStackName : std::string(a_strViewStack);
    std::shared_ptr<ViewList> target = FindOrCreateStack(stackName);
    // The lists are compared, not the names, so naming the current stack explicitly takes the
    // normal path below.
    if (target.get() != &current) {
        // The bag travels with the view, so that the stack's selection shows it with the caller's arguments.
        a_view->Params = std::move(a_params);
        a_view->SetVisible(false);
        std::lock_guard guard(target->lock);
        // Removing the view first keeps it in the stack only once, and inserting it in front makes
        // it the one the next selection shows.
        Erase(target->views, a_view);
        target->views.insert(target->views.begin(), Ref<HView>(a_view));
        return a_view;
    }
    std::lock_guard guard(current.lock);
    Prune(current.views);
    a_view->Params = std::move(a_params);
    a_view->object().SetActive(true);
    if (Contains(current.views, a_view)) {
        // Already on top: the new bag is all that changes. Lower down it comes up to the top.
        if (TopView() == a_view) return a_view;
        Erase(current.views, a_view);
    }
    // The pushed view is not in the list at this point, so the loop hides only the others.
    for (HView* v : Live(current.views)) v->SetVisible(false);
    a_view->SetVisible(true);
    // With a popup open the count is above 0 and the view gets false: it is shown beneath the
    // popup without becoming active.
    a_view->SetActiveIncludeChildren(GetPopupCount() == 0);
    // The insertion must precede the announcement, since _OnViewChanged asks GetTopView, which
    // reads the front of this list.
    current.views.insert(current.views.begin(), Ref<HView>(a_view));
    _OnViewChanged(a_view);
    OnViewChanged(a_view);
    return a_view;
}

HView* HNavigation::PushView(std::string_view a_strViewName) {
    return PushView(a_strViewName, HParams(), "");
}

HView* HNavigation::PushView(std::string_view a_strViewName, HParams a_params,
                             std::string_view a_strViewStack) {
    if (a_strViewName.empty()) return nullptr;
    const std::string name = ReplaceViewName(a_strViewName);
    for (const auto& t : ChildViews) {
        // The first template whose root name equals the replaced name is used. If it cannot be
        // instantiated the result is null, and later templates are not tried.
        if (TemplateRootName(t) != name) continue;
        // The instance takes the replaced name, which is what PopView by name compares against.
        HView* view = InstantiateView(t, name);
        return view ? PushView(view, std::move(a_params), a_strViewStack) : nullptr;
    }
    engine::Log::Warning("HNavigation.PushView: no screen template is named " + name);
    return nullptr;
}

HView* HNavigation::PushView(int a_nChildViewIndex) { return PushView(a_nChildViewIndex, HParams(), ""); }

HView* HNavigation::PushView(int a_nChildViewIndex, HParams a_params, std::string_view a_strViewStack) {
    // The range is checked on the signed value, because a negative index would turn into a huge
    // one in the cast to size_t.
    if (a_nChildViewIndex < 0 || a_nChildViewIndex >= static_cast<int>(ChildViews.size())) return nullptr;
    const auto& t = ChildViews[static_cast<size_t>(a_nChildViewIndex)];
    // The empty name skips the renaming, so the instance keeps the name it was created with.
    HView* view = InstantiateView(t, "");
    return view ? PushView(view, std::move(a_params), a_strViewStack) : nullptr;
}

HView* HNavigation::InstantiateView(const engine::TemplateRef& a_template, std::string_view a_strName) {
    HView* view = InstantiateTemplate<HView>(a_template, &object());
    if (view && !a_strName.empty()) view->object().SetName(std::string(a_strName));
    return view;
}

// Brings up whatever is on top after a pop. If the stack has run empty it returns at once, so no
// listener is called and CurrentView is not changed.
void HNavigation::AnnounceTopView() {
    HView* top = TopView();
    if (!top) return;
    top->SetVisible(true);
    top->SetActiveIncludeChildren(GetPopupCount() == 0);
    _OnViewChanged(top);
    OnViewChanged(top);
}

// The view may lie anywhere in the stack, or not in it at all: it is hidden and, if asked,
// destroyed in each case, and the current top is announced again even if it did not change.
void HNavigation::PopView(HView* a_view, bool a_bDestroyPopView) {
    if (!a_view) return;
    ViewList& current = CurrentStack();
    std::lock_guard guard(current.lock);
    // Taken off the list first, so that AnnounceTopView finds the next view and not this one.
    Erase(current.views, a_view);
    a_view->SetVisible(false);
    if (a_bDestroyPopView) a_view->Destroy();
    AnnounceTopView();
}

void HNavigation::PopView(bool a_bDestroyPopView) {
    ViewList& current = CurrentStack();
    std::lock_guard guard(current.lock);
    // After pruning, the front entry is known to be live, so it can be used below without a null
    // check.
    Prune(current.views);
    if (!current.views.empty()) {
        HView* top = current.views.front().Get();
        top->SetVisible(false);
        if (a_bDestroyPopView) top->Destroy();
        Erase(current.views, top);
    }
    AnnounceTopView();
}

void HNavigation::PopView(std::string_view a_strViewName, bool a_bDestroyPopView) {
    if (a_strViewName.empty()) return;
    const std::string name = ReplaceViewName(a_strViewName);
    const std::vector<HView*> views = Live(CurrentStack().views);
    std::vector<Ref<HView>> matching;
    // Matches are popped from the bottom up, each with its own announcement. With the stack A, B,
    // A from the top, the lower A goes first and the upper A is announced; then the upper A goes
    // and B is announced.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->object().name() == name) matching.emplace_back(*it);
    // Each pop runs change handlers that may destroy a view still waiting here, so the reference
    // is resolved again just before use.
    for (const Ref<HView>& v : matching)
        if (HView* view = v.Get()) PopView(view, a_bDestroyPopView);
}

// Empties the selected stack only, from the bottom up. Unlike the other pops it announces nothing.
void HNavigation::PopViewAll(bool a_bDestroyPopView) {
    ViewList& current = CurrentStack();
    std::lock_guard guard(current.lock);
    const std::vector<HView*> views = Live(current.views);
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        (*it)->SetVisible(false);
        if (a_bDestroyPopView) (*it)->Destroy();
    }
    current.views.clear();
}

// The one flag decides for popups and views alike whether they are destroyed. Views parked in
// other stacks stay.
void HNavigation::PopAll(bool a_bDestroyPopPopup) {
    PopPopupAll(a_bDestroyPopPopup);
    PopViewAll(a_bDestroyPopPopup);
}

HView* HNavigation::GetCurView() {
    HView* top = TopView();
    // This getter has an effect: it makes the top view visible. GetTopView shares it when no popup
    // is open.
    if (top) top->SetVisible(true);
    return top;
}

HView* HNavigation::GetTopView() {
    if (GetPopupCount() > 0) return GetCurPopup();
    return GetCurView();
}

int HNavigation::GetViewCount() const { return m_ltViews ? CountLive(m_ltViews->views) : 0; }

// Only the selected stack is searched, so a view parked in another one gives false.
bool HNavigation::IsSubView(const HView* a_view) const {
    if (!a_view || !m_ltViews) return false;
    std::lock_guard guard(m_ltViews->lock);
    return Contains(m_ltViews->views, a_view);
}

void HNavigation::SetActive(bool a_bActive) {
    m_bActive = a_bActive;
    HView* top = TopView();
    HPopup* popup = TopPopup();
    // Activation reaches one of the two, the popup if there is one and otherwise the top view, so
    // a view under a popup stays inactive. Deactivation goes to both.
    if (a_bActive) {
        if (popup)
            popup->SetActiveIncludeChildren(true);
        else if (top)
            top->SetActiveIncludeChildren(true);
        return;
    }
    if (top) top->SetActiveIncludeChildren(false);
    if (popup) popup->SetActiveIncludeChildren(false);
}

void HNavigation::UpdateLanguage() {
    // Popups and views are collected as references before any is touched, because an update may
    // run code that destroys a later one. Views in stacks that are not selected are left out.
    std::vector<Ref<HView>> views;
    for (HPopup* p : Live(m_ltPopups->popups)) views.emplace_back(p);
    for (HView* v : Live(CurrentStack().views)) views.emplace_back(v);
    for (const Ref<HView>& ref : views) {
        HView* view = ref.Get();
        if (!view) continue;
        view->UpdateFonts();
        for (LanguageUpdatable* l : view->object().GetComponentsInChildren<LanguageUpdatable>(true))
            l->UpdateLanguage();
    }
}

void HNavigation::UpdateOrientation() {
    for (HView* v : Live(CurrentStack().views)) v->OnUpdateOrientation();
    for (HPopup* p : Live(m_ltPopups->popups)) p->OnUpdateOrientation();
}

void HNavigation::_OnViewChanged(HView* a_curView) {
    CurrentView.Reset(a_curView);
    // CurrentView is updated in any case, but the listener hears of it only if this view is
    // topmost overall. With a popup open GetTopView returns the popup, so the change under it is
    // not reported.
    if (GetTopView() == a_curView) OnViewChangedListener.Invoke(a_curView);
}

// PushView, PopView, PushPopup and PopPopup are overloaded, so a cast picks the signature to
// register. The other methods are named directly; giving one of them an overload makes its address
// ambiguous and calls for a cast here too.
VESKO_COMPONENT(HNavigation,
                .Base<HView>()
                    .Field("ChildViews", &HNavigation::ChildViews)
                    .Field("ChildPopups", &HNavigation::ChildPopups)
                    .Field("OnViewChangedListener", &HNavigation::OnViewChangedListener)
                    .Field("_PopupBG", &HNavigation::_PopupBG)
                    .Field("Toast", &HNavigation::Toast)
                    .Field("_PopupLoading", &HNavigation::_PopupLoading)
                    .Field("_PopupAlert", &HNavigation::_PopupAlert)
                    .Field("_PopupAlert2", &HNavigation::_PopupAlert2)
                    .Field("_PopupInputText", &HNavigation::_PopupInputText)
                    .Field("_PopupInputText2", &HNavigation::_PopupInputText2)
                    .Field("_PopupSimplePicker", &HNavigation::_PopupSimplePicker)
                    .Field("_PopupSimplePicker2", &HNavigation::_PopupSimplePicker2)
                    .Field("_PopupSimplePickerH", &HNavigation::_PopupSimplePickerH)
                    .Field("_PopupPicker", &HNavigation::_PopupPicker)
                    .Field("_PopupPickerFull", &HNavigation::_PopupPickerFull)
                    .Field("_PopupPicker2", &HNavigation::_PopupPicker2)
                    .Field("_PopupDatePicker", &HNavigation::_PopupDatePicker)
                    .Field("_PopupDatePickerRetStr", &HNavigation::_PopupDatePickerRetStr)
                    .Field("_PopupScrollPicker", &HNavigation::_PopupScrollPicker)
                    .Field("_PopupSelect", &HNavigation::_PopupSelect)
                    .Field("_ViewWeb", &HNavigation::_ViewWeb)
                    .Field("_ViewPushMessage", &HNavigation::_ViewPushMessage)
                    .Field("_ViewImage", &HNavigation::_ViewImage)
                    .Field("_ViewImageCrop", &HNavigation::_ViewImageCrop)
                    .Method("SelectViewStack", &HNavigation::SelectViewStack)
                    .Method("PushView", static_cast<HView* (HNavigation::*)(int)>(&HNavigation::PushView))
                    .Method("PushView",
                            static_cast<HView* (HNavigation::*)(std::string_view)>(&HNavigation::PushView))
                    .Method("PopView", static_cast<void (HNavigation::*)(bool)>(&HNavigation::PopView))
                    .Method("PopViewAll", &HNavigation::PopViewAll)
                    .Method("PopAll", &HNavigation::PopAll)
                    .Method("SetActive", &HNavigation::SetActive)
                    .Method("UpdateLanguage", &HNavigation::UpdateLanguage)
                    .Method("UpdateOrientation", &HNavigation::UpdateOrientation)
                    .Method("PushPopup", static_cast<HPopup* (HNavigation::*)(int)>(&HNavigation::PushPopup))
                    .Method("PushPopup",
                            static_cast<HPopup* (HNavigation::*)(std::string_view)>(&HNavigation::PushPopup))
                    .Method("PopPopup", static_cast<void (HNavigation::*)(bool)>(&HNavigation::PopPopup))
                    .Method("PopPopupAll", &HNavigation::PopPopupAll)
                    .Method("ShowPopupBG", &HNavigation::ShowPopupBG)
                    .Method("HidePopupBG", &HNavigation::HidePopupBG)
                    .Method("AllocPopupBG", &HNavigation::AllocPopupBG)
                    .Method("HidePopupLoading", &HNavigation::HidePopupLoading));

}  // namespace vesko
