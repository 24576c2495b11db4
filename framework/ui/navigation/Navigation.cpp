/*
 * Links three activities through a few shared fields. A screen or popup change raises the rate and
 * sets the view-change lock; a delayed action lifts the lock and gathers the frame markers of the
 * new top. From then on Update lets the governor choose a rate from those markers and the
 * scrolling flag, and afterwards polls the back key. The font task runs beside this and advances
 * only while IsStill holds, which it judges by the same lock and the rate last chosen.
 */
#include "framework/ui/navigation/Navigation.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/core/dispatch/CallGuarded.h"
#include "framework/ui/UiHooks.h"
#include "framework/ui/animation/HFrameMarker.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/screens/DesignScreen.h"
#include "platform/engine/ClassTable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/PickerScrollRect.h"

namespace vesko {

using engine::Ref;

// Takes the settings only. The lock, the watched markers, the scroll subscriptions and the font
// list start afresh, since they belong to the running instance.
Navigation::Navigation(const Navigation& a_other)
    : HNavigation(a_other),
      UseFlexibleFrameRate(a_other.UseFlexibleFrameRate),
      DefaultFrameRate(a_other.DefaultFrameRate),
      WaitScrollFrameRate(a_other.WaitScrollFrameRate),
      ScrollingFrameRate(a_other.ScrollingFrameRate),
      MaxFrameRate(a_other.MaxFrameRate),
      LockEscapeBtn(a_other.LockEscapeBtn) {}

void Navigation::Awake() {
    HNavigation::Awake();
    if (UiHooks::Get()->IsAppDebugMode()) engine::Log::Info("Navigation Awake");
    // The last instance to awake becomes the current one; Update does nothing in any other.
    s_current.Reset(this);
    engine::Object::DontDestroyOnLoad(&object());
}

void Navigation::OnEnable() {
    HNavigation::OnEnable();
    // A deactivation ends the task; it goes on with the fonts still to load when the object is back.
    if (!m_bFontsLoadedAhead && !IsFrameTaskRunning(m_fontsAheadTask))
        m_fontsAheadTask = StartFrameTask(LoadFontsAhead());
}

std::vector<engine::TextStyle> Navigation::HeaderFonts() {
    std::vector<engine::TextStyle> fonts;
    for (const auto& [size, bold] : {std::pair{50.f, true}, {64.f, true}, {64.f, false}, {36.f, false}}) {
        engine::TextStyle style;
        style.fontSize = size;
        style.bold = bold;
        fonts.push_back(style);
    }
    return fonts;
}

// The rate serves as the sign that things have settled. A change leaves it at MaxFrameRate, 60 by
// default, which is not below the scrolling rate of 60; only once the governor has lowered it, say
// to 20 or 30, does the screen count as still. While the governor is off the rate stays up, and
// the fonts wait.
bool Navigation::IsStill() const {
    if (m_bViewChangeFrameLock || GetViewCount() == 0) return false;
    const engine::Input* input = engine::Input::Current();
    if (input && input->GetMouseButton(0)) return false;
    return m_nCurrentFrameRate < ScrollingFrameRate;
}

// A font costs a few milliseconds the first time the main thread lays it out; paid one a frame while the
// screen is still, it leaves the first frame of the screen that shows it.
engine::FrameTask Navigation::LoadFontsAhead() {
    // The index moves past a font in two ways: the inner loop skips those already laid out without
    // giving up the frame, and the loop's own step follows one that was loaded. With fonts 0 and 1
    // known, the first still frame goes straight to 2 and the next one starts at 3. A task started
    // anew begins at 0 and passes the finished fonts the same way. An empty list finishes on the
    // first still frame.
    for (size_t i = 0;; ++i) {
        co_await engine::NextFrame{};
        while (!IsStill()) co_await engine::NextFrame{};
        // Fonts some screen has laid out already take no frame of their own.
        while (i < FontsAhead.size() && !engine::TextLayout::LoadFontAhead(FontsAhead[i])) ++i;
        if (i >= FontsAhead.size()) break;
    }
    m_bFontsLoadedAhead = true;
}

void Navigation::OnDestroy() {
    if (s_current.Get() == this) s_current.Reset();
    // Scroll views may outlive the navigation, so its listeners are taken off them; those already
    // destroyed yield null and are passed over.
    for (const ScrollSubscription& s : m_scrollSubscriptions)
        if (ScrollRectFaster* scroll = s.scroll.Get()) scroll->onValueChanged().RemoveListener(s.id);
    m_scrollSubscriptions.clear();
    HNavigation::OnDestroy();
}

// Leaves m_nCurrentFrameRate alone: callers set it alongside, as the governor compares against it
// to decide whether a new rate has to be applied.
void Navigation::SetFrameRate(int a_nFrameRate) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    // Vertical synchronisation would override the target.
    e->SetVSyncCount(0);
    e->SetTargetFrameRate(a_nFrameRate);
}

void Navigation::Update() {
    // The lock holds back the key as well as the governor, so Escape cannot close a screen while a
    // change is still under way.
    if (current() != this || m_bViewChangeFrameLock) return;
    if (UseFlexibleFrameRate) Governor();
    BackKey();
}

// Chooses the rate in two stages. Scrolling is tested every frame and raises the rate at once;
// otherwise the markers are consulted no more than once per interval of 0.2 seconds, so the rate
// falls with a slight delay.
void Navigation::Governor() {
    const engine::Engine* e = engine::Engine::current();
    if (!e) return;
    const engine::Input* input = engine::Input::Current();
    // The time also runs on while scrolling, where it is not reset. After a second of scrolling
    // the check is overdue, and the first frame without movement already lowers the rate, for
    // instance from 60 to the 30 of a scroll view's marker.
    m_fFrameCheckTimeCur += static_cast<float>(e->deltaTime());
    const bool held = input && input->GetMouseButton(0);
    // Wheels are asked rather than listened to: they report only where they come to rest.
    if (!m_bScrolling && m_bExistScrollInFrameCheckList)
        m_bScrolling = std::any_of(m_ltCurrentFrameCheckItems.begin(), m_ltCurrentFrameCheckItems.end(),
                                   [](const Ref<HFrameMarker>& a_ref) {
                                       const HFrameMarker* m = a_ref.Get();
                                       const auto* wheel =
                                           m ? m->object().GetComponent<engine::PickerScrollRect>() : nullptr;
                                       return wheel && wheel->isActiveAndEnabled() && wheel->IsMoving();
                                   });
    // Holding counts only where something can scroll; on a screen without scroll views or wheels a
    // touch does not raise the rate here.
    if (m_bScrolling || (held && m_bExistScrollInFrameCheckList)) {
        m_nCurrentFrameRate = ScrollingFrameRate;
        if (e->targetFrameRate() != ScrollingFrameRate) SetFrameRate(ScrollingFrameRate);
        // The flag lasts one frame: a list has to report movement again, or a wheel be found
        // moving again, to keep the rate up without a finger down.
        m_bScrolling = false;
        return;
    }
    if (m_fFrameCheckTimeCur < m_fFrameCheckInterval) return;
    m_fFrameCheckTimeCur = 0;
    const bool pressed = input && input->GetMouseButtonDown(0);
    // The default is the floor and the highest demand wins: with a default of 20 and markers
    // asking for 15 and 30, the result is 30.
    int rate = DefaultFrameRate;
    for (const Ref<HFrameMarker>& ref : m_ltCurrentFrameCheckItems) {
        const HFrameMarker* marker = ref.Get();
        // Markers that are gone or hidden ask for nothing. They stay in the list, so a hidden one
        // counts again as soon as its object is shown.
        if (!marker || !marker->object().activeInHierarchy()) continue;
        if (pressed) {
            const ScrollRectFaster* scroll = marker->object().GetComponent<ScrollRectFaster>();
            const auto* wheel = marker->object().GetComponent<engine::PickerScrollRect>();
            if ((scroll && scroll->enabled()) || (wheel && wheel->enabled())) {
                rate = ScrollingFrameRate;
                break;
            }
        }
        rate = std::max(rate, marker->NeedFrameRate);
    }
    if (rate == m_nCurrentFrameRate) return;
    m_nCurrentFrameRate = rate;
    SetFrameRate(rate);
}

void Navigation::BackKey() {
    if (LockEscapeBtn) {
        // Asked every frame, so a stack activated from elsewhere while the lock is set is put back
        // to inactive.
        if (IsActive()) SetActive(false);
        return;
    }
    const engine::Input* input = engine::Input::Current();
    const engine::Engine* e = engine::Engine::current();
    if (!input || !e || !input->GetKeyDown(engine::KeyCode::Escape)) return;
    const float now = static_cast<float>(e->realtimeSinceStartup());
    // A press dropped here does not restart the interval: after one accepted at 1.0 seconds,
    // another at 1.15 is dropped and one at 1.25 goes through.
    if (now - m_fLastEscapedTime <= kEscapeRepeatSeconds) return;
    m_fLastEscapedTime = now;
    OnBtnBack();
}

namespace {

// A screen's back-key handler is the screen's own code: a failure keeps the screen.
bool AskEscape(HView& a_view) {
    bool answer = false;
    detail::CallGuarded("OnBtnEscape of " + a_view.object().name(), [&] { answer = a_view.OnBtnEscape(); });
    return answer;
}

}  // namespace

// Popups take the key entirely: while one is open the screen below is not asked, even if the popup
// refuses to close. Without popups a screen that agrees is popped if others lie beneath it, and
// the application finishes if it is the only one. With no screen at all the application finishes
// without asking.
void Navigation::OnBtnBack() {
    if (GetPopupCount() > 0) {
        if (HPopup* popup = GetCurPopup(); popup && AskEscape(*popup)) PopPopup(true);
        return;
    }
    if (GetViewCount() >= 1) {
        HView* view = GetCurView();
        if (!view || !AskEscape(*view)) return;
        // Counted again after the handler has run, because the handler may itself have changed the
        // stack.
        if (GetViewCount() > 1) {
            PopView(true);
            return;
        }
    }
    UiHooks::Get()->FinishApp();
}

// The argument is not needed: the object to watch is read later from CurrentPopup and CurrentView,
// when the lock lifts.
void Navigation::OnViewChanged(HView*) { OnScreenChanged(); }

void Navigation::OnPopupVisible(HView*) { OnScreenChanged(); }

void Navigation::OnScreenChanged() {
    // Recorded together with the engine's rate, so the governor later sees a difference and
    // applies its lower choice.
    m_nCurrentFrameRate = MaxFrameRate;
    SetFrameRate(MaxFrameRate);
    m_bViewChangeFrameLock = true;
    // The governor waits for the lock, so the new top's markers are gathered when it lifts: the walk over a
    // screen of thousands of objects is not added to the frame that builds or uncovers it.
    RunNextFrameOnMainThread(
        [this] {
            // Lifted even when the governor is off, since the back key depends on it too; the
            // gathering below returns by itself in that case.
            m_bViewChangeFrameLock = false;
            OnCheckViewFrameMarker();
        },
        2, "none");
}

// The calls do not nest: a second one changes nothing, and a single EnableFlexibleFrameRate undoes
// both.
void Navigation::DisableFlexibleFrameRate() {
    if (!UseFlexibleFrameRate) return;
    UseFlexibleFrameRate = false;
    m_nCurrentFrameRate = MaxFrameRate;
    SetFrameRate(MaxFrameRate);
}

void Navigation::EnableFlexibleFrameRate() {
    if (UseFlexibleFrameRate) return;
    // Forgetting the last object forces a new gathering although the same screen may still be on
    // top. The switch has to be on before the call below, which does nothing while it is off.
    m_lastFrameCheckView.Reset();
    UseFlexibleFrameRate = true;
    OnCheckViewFrameMarker();
}

void Navigation::OnCheckViewFrameMarker() {
    if (!UseFlexibleFrameRate) return;
    HView* watch = CurrentPopup.Get();
    if (!watch) watch = CurrentView.Get();
    // With the top unchanged the list is kept as it is, so objects added to a screen later are
    // watched only if AddFrameCheckerItem is called for them.
    if (watch == m_lastFrameCheckView.Get()) return;
    m_ltCurrentFrameCheckItems.clear();
    m_bExistScrollInFrameCheckList = false;
    if (!watch) return;
    AddFrameCheckerItem(&watch->object());
    m_lastFrameCheckView.Reset(watch);
    // Makes the next check due at once; otherwise the change's high rate could linger for another
    // 0.2 seconds.
    m_fFrameCheckTimeCur = m_fFrameCheckInterval;
}

// Keeps a marker in the list once, either moved to the end or left where it was. Its place does
// not affect the governor's result, which is a maximum.
void Navigation::WatchMarker(HFrameMarker* a_marker, bool a_bMoveToEnd) {
    auto same = [a_marker](const Ref<HFrameMarker>& r) { return r.Get() == a_marker; };
    if (a_bMoveToEnd)
        std::erase_if(m_ltCurrentFrameCheckItems, same);
    else if (std::any_of(m_ltCurrentFrameCheckItems.begin(), m_ltCurrentFrameCheckItems.end(), same))
        return;
    m_ltCurrentFrameCheckItems.emplace_back(a_marker);
}

// Adds to the watched list without clearing it, so it can be called for a part of a screen that
// has been gathered already.
void Navigation::AddFrameCheckerItem(engine::Object* a_obj) {
    if (!UseFlexibleFrameRate || !a_obj) return;
    // One walk gathers every kind: a screen with a long list has tens of thousands of components, and this
    // runs on every screen or popup change.
    std::vector<HFrameMarker*> markers;
    std::vector<ScrollRectFaster*> scrolls;
    std::vector<engine::PickerScrollRect*> wheels;
    std::vector<engine::InputField*> inputFields;
    std::vector<engine::NativeKeyboardField*> keyboardFields;
    // Which of the five kinds each dynamic type of component is, asked once a type: nearly every component
    // of a long list is none of them, and asking every kind of every component was most of the walk.
    enum : unsigned { kMarker = 1, kScroll = 2, kWheel = 4, kInputField = 8, kKeyboardField = 16 };
    // Hashed by the type's address: a direct table of the low bits crowded a long list's few classes into
    // the same slots, so that most components were asked again.
    engine::ClassTable<unsigned> table;
    // The key is the dynamic type, so the casts run for the first component of a class and their
    // answer serves the rest. The kinds are bits because one class may be several of them.
    const auto kindsOf = [&table](engine::Component* a_c) {
        return table.Get(typeid(*a_c), [a_c] {
            using engine::Object;
            return (Object::As<HFrameMarker>(a_c) ? kMarker : 0u) |
                   (Object::As<ScrollRectFaster>(a_c) ? kScroll : 0u) |
                   (Object::As<engine::PickerScrollRect>(a_c) ? kWheel : 0u) |
                   (Object::As<engine::InputField>(a_c) ? kInputField : 0u) |
                   (Object::As<engine::NativeKeyboardField>(a_c) ? kKeyboardField : 0u);
        });
    };
    a_obj->Walk(true, [&](const engine::Object& o) {
        // The bits of all components are joined first, so each kind is appended once per object;
        // doing it per component would list an object's two markers twice over.
        unsigned kinds = 0;
        for (size_t i = 0; i < o.componentCount(); ++i)
            if (engine::Component* c = o.GetComponentAt(i)) kinds |= kindsOf(c);
        if (kinds == 0) return true;
        if (kinds & kMarker) o.AppendComponents(markers);
        if (kinds & kScroll) o.AppendComponents(scrolls);
        if (kinds & kWheel) o.AppendComponents(wheels);
        if (kinds & kInputField) o.AppendComponents(inputFields);
        if (kinds & kKeyboardField) o.AppendComponents(keyboardFields);
        return true;
    });
    // Markers are created only now, after the walk, as adding a component to an object being
    // walked would change the very list the walk is counting through. Those found come first and
    // keep their own rate, unless a scroll view or wheel on the same object overrides it below.
    for (HFrameMarker* marker : markers) WatchMarker(marker, false);
    for (ScrollRectFaster* scroll : scrolls) {
        m_bExistScrollInFrameCheckList = true;
        HFrameMarker* marker = scroll->object().GetComponent<HFrameMarker>();
        if (!marker) marker = scroll->object().AddComponent<HFrameMarker>();
        // Set on an existing marker too: one that asked for 45 asks for WaitScrollFrameRate from
        // here on.
        marker->NeedFrameRate = WaitScrollFrameRate;
        WatchMarker(marker, true);
        auto same = [scroll](const ScrollSubscription& s) { return s.scroll.Get() == scroll; };
        // A screen is gathered again whenever it returns to the top, for instance after a popup
        // closes. The earlier listener is removed before the new one is added, or each return
        // would leave one more. This has to precede the erasing, which discards the id.
        for (const ScrollSubscription& s : m_scrollSubscriptions)
            if (same(s)) scroll->onValueChanged().RemoveListener(s.id);
        // Entries of destroyed scroll views are dropped on the way, so the list does not grow with
        // every screen visited.
        std::erase_if(m_scrollSubscriptions, [](const ScrollSubscription& s) { return !s.scroll; });
        std::erase_if(m_scrollSubscriptions, same);
        Ref<Navigation> self(this);
        const int id = scroll->onValueChanged().AddListener([self](engine::Vec2 a_pos) {
            if (Navigation* nav = self.Get()) nav->OnScrollValueChanged(a_pos);
        });
        m_scrollSubscriptions.push_back({Ref<ScrollRectFaster>(scroll), id});
    }
    // Wheels are marked like scroll views but get no listener, as the governor polls their
    // movement.
    for (engine::PickerScrollRect* wheel : wheels) {
        m_bExistScrollInFrameCheckList = true;
        HFrameMarker* marker = wheel->object().GetComponent<HFrameMarker>();
        if (!marker) marker = wheel->object().AddComponent<HFrameMarker>();
        marker->NeedFrameRate = WaitScrollFrameRate;
        WatchMarker(marker, true);
    }
    // Here an existing marker keeps its rate, unlike on scroll views. The test also covers an
    // object carrying both kinds of field: the second call finds the marker the first one added.
    auto markField = [this](engine::Object& a_field) {
        if (a_field.GetComponent<HFrameMarker>()) return;
        HFrameMarker* marker = a_field.AddComponent<HFrameMarker>();
        marker->NeedFrameRate = WaitScrollFrameRate;
        WatchMarker(marker, false);
    };
    for (engine::InputField* field : inputFields) markField(field->object());
    for (engine::NativeKeyboardField* field : keyboardFields) markField(field->object());
}

// Only the fact of movement matters; the governor reads the flag on its next run and clears it.
void Navigation::OnScrollValueChanged(engine::Vec2) { m_bScrolling = true; }

// Derives the height from the width and cuts off the fraction: for a design twice as tall as it is
// wide, a width of 500 gives 1000. A width or height that is not positive leaves the screen state
// untouched. The safe area is set to the whole new size.
void Navigation::CheckResolution() {
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    engine::ScreenState& screen = e->screen();
    const int width = screen.width;
    const int height = static_cast<int>(static_cast<float>(width) / DesignScreen::fOriginScreenWidth *
                                        DesignScreen::fOriginScreenHeight);
    if (width <= 0 || height <= 0) return;
    screen.height = height;
    screen.safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

VESKO_COMPONENT(Navigation, .Base<HNavigation>()
                                .Field("UseFlexibleFrameRate", &Navigation::UseFlexibleFrameRate)
                                .Field("DefaultFrameRate", &Navigation::DefaultFrameRate)
                                .Field("WaitScrollFrameRate", &Navigation::WaitScrollFrameRate)
                                .Field("ScrollingFrameRate", &Navigation::ScrollingFrameRate)
                                .Field("MaxFrameRate", &Navigation::MaxFrameRate)
                                .Field("LockEscapeBtn", &Navigation::LockEscapeBtn)
                                .Method("DisableFlexibleFrameRate", &Navigation::DisableFlexibleFrameRate)
                                .Method("EnableFlexibleFrameRate", &Navigation::EnableFlexibleFrameRate)
                                .Method("OnCheckViewFrameMarker", &Navigation::OnCheckViewFrameMarker)
                                .Method("AddFrameCheckerItem", &Navigation::AddFrameCheckerItem)
                                .Method("OnScrollValueChanged", &Navigation::OnScrollValueChanged)
                                .Method("OnBtnBack", &Navigation::OnBtnBack)
                                .Method("CheckResolution", &Navigation::CheckResolution));

}  // namespace vesko
