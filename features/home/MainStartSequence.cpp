/*
 * Takes the main screen through its start-up prompts one after another, as a coroutine on the
 * dispatcher. Start launches Run, which calls Advance for one step, waits for what the returned
 * Wait asks, then looks the screen up again before the next step. A step sets m_state to its
 * successor before it returns. Pushed views and awaited alerts report back by clearing m_bWaiting
 * through weak pointers, so a late answer cannot keep the sequence alive. The start-up message and
 * the location popup come only while m_nShown is still zero.
 */
#include "features/home/MainStartSequence.h"

#include <string>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/ads/AdManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/home/MainServerData.h"
#include "features/home/ScreenLink.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SystemOpener.h"

namespace vesko {

namespace {

std::string Text(const char* a_szKey) { return Language::GetString(a_szKey); }

bool Korea() { return Locale::current() == "kr"; }

int UserType() { return AppData::current().user.Type; }

// Makes one settings key per selected baby: with the ID 12, "LATEST_ALARM_COVID_" becomes
// "LATEST_ALARM_COVID_12".
std::string CovidKey(const char* a_szPrefix) {
    return a_szPrefix + std::to_string(AppData::current().DataCache.SelBabyID());
}

// A start-popup entry's "params": a JSON object whose every top-level member becomes a text param.
HParams StartPopupParams(const HKeyValueDataNode& a_entry) {
    HParams params = HParams::Create();
    const std::string text = MainServerData::Member(a_entry, "params");
    if (text.empty()) return params;
    HKeyValueData tree;
    // Text that parses but is no object, such as an array, is turned down too: its members have no
    // names to serve as param keys.
    if (!tree.SetJsonString(text) ||
        tree.ToKeyValueDataNode()->Type() != HKeyValueDataNode::NodeType::Object) {
        engine::Log::Warning(
            "A start-popup message's params are no JSON object; the screen opens without them");
        return params;
    }
    // A member with children is passed on as JSON text, a plain one as its value: in
    // {"id":"7","opt":{"a":1}} "id" gives 7 and "opt" the JSON of the inner object.
    for (int i = 0; i < tree.Count(); ++i)
        if (const HKeyValueDataNode::Ptr member = tree[i])
            params.SetString(member->Key(), member->Count() > 0 ? member->ToJsonString() : member->Value());
    return params;
}

}  // namespace

MainStartSequence::MainStartSequence(ViewMain& a_view) : m_view(&a_view) {}

std::shared_ptr<MainStartSequence> MainStartSequence::Start(ViewMain& a_view) {
    HProcManager* dispatcher = HProcManager::current();
    if (!dispatcher) return nullptr;
    std::shared_ptr<MainStartSequence> self(new MainStartSequence(a_view));
    // Set before the task starts: the wait conditions lock m_self, and an empty one would let each
    // wait end at once.
    self->m_self = self;
    // Run takes the shared pointer by value, so the coroutine's frame keeps the object alive even
    // if the caller drops the returned one.
    self->m_run = dispatcher->StartFrameTask(Run(self));
    return self;
}

void MainStartSequence::Stop() {
    if (HProcManager* dispatcher = HProcManager::current()) {
        dispatcher->StopFrameTask(m_run);
        dispatcher->StopFrameTask(m_topics);
    }
    m_run = {};
    m_topics = {};
}

engine::FrameTask MainStartSequence::Run(std::shared_ptr<MainStartSequence> a_self) {
    // Looked up again in each round, because the screen may go during a co_await and a kept
    // pointer would dangle.
    const engine::Ref<ViewMain> ref = a_self->m_view;
    for (;;) {
        ViewMain* view = ref.Get();
        // The screen went while the sequence waited.
        if (!view || view->IsDestroyed()) co_return;
        if (a_self->m_state == State::Ended) {
            view->m_bInitProc = true;
            co_return;
        }
        // m_state already names the following step when this returns. An empty Wait reaches no
        // co_await, so steps that do not apply pass within one frame.
        const Wait wait = a_self->Advance(*view);
        // Named awaiters: g++ 12 destroys a temporary awaiter's non-trivial captures twice.
        if (wait.whenActive) {
            // True as well once the screen is gone; otherwise the task would wait for an object
            // that can no longer become active.
            engine::Until active{[ref] {
                ViewMain* v = ref.Get();
                return !v || v->IsDestroyed() || v->object().activeInHierarchy();
            }};
            co_await active;
        }
        if (wait.seconds > 0) co_await engine::Seconds{wait.seconds};
        if (wait.until) {
            engine::Until until{wait.until};
            co_await until;
        }
        if (wait.nextFrame) co_await engine::NextFrame{};
    }
}

// Every case but Ended moves m_state on, itself or through the method it calls. One that returned
// an empty Wait without doing so would have Run repeat it without yielding.
MainStartSequence::Wait MainStartSequence::Advance(ViewMain& a_view) {
    switch (m_state) {
        case State::NewVersion:
            return OnNewVersion();
        case State::PushTopics:
            if (HProcManager* dispatcher = HProcManager::current())
                m_topics = dispatcher->StartFrameTask(PushTopicsTask());
            m_state = State::FirstUse;
            return {};
        case State::FirstUse:
            return OnFirstUse();
        // Deciding and opening are separate states so that Run can do the wait in between. Without
        // a Navigation, UntilClosed gets null and the sequence moves on.
        case State::FirstUseOpen: {
            Navigation* nav = Navigation::current();
            m_state = State::Intro;
            return UntilClosed(nav ? nav->PushPopup("PopupBeforeUsingNorvelanth", HParams::Create(), true)
                                   : nullptr);
        }
        case State::Intro:
            return OnIntro();
        case State::IntroOpen: {
            Navigation* nav = Navigation::current();
            m_state = State::Tutorial;
            return UntilClosed(nav ? nav->PushView("ViewIntro") : nullptr);
        }
        case State::Tutorial:
            return OnTutorial();
        case State::TutorialOpen: {
            Navigation* nav = Navigation::current();
            m_state = State::Intent;
            return UntilClosed(
                nav ? nav->PushPopup("PopupTutorial", HParams::Create().SetInt("Index", 1), true) : nullptr);
        }
        case State::Intent:
            return OnIntent(a_view);
        case State::DataSets:
            // Raised before the wait, so it does not depend on the data sets. The wait has no time
            // limit: Covid and the later steps need InitJsonDataEnd to be true.
            FirebaseManager::CouldPushMessageView = true;
            m_state = State::Covid;
            return {.until = [] { return AppData::current().InitJsonDataEnd(); }};
        case State::Covid:
            return OnCovid();
        case State::CovidAsk:
            return OnCovidAsk(a_view);
        case State::StartPopup:
            return OnStartPopup();
        case State::Guest:
            return OnGuest(a_view);
        case State::GuestPrompt2:
            return OnGuestPrompt(true);
        case State::GuestPrompt2Answered:
            m_state = State::GuestConvert2;
            return {.nextFrame = true};
        case State::GuestConvert2:
            return OnConvert(State::GuestConverted2);
        // A user still of type 1 goes round from GuestPrompt2 again. The round also ends when the
        // alert or the conversion view cannot open, as both then set StartAd.
        case State::GuestConverted2:
            // Only converting leaves this prompt.
            m_state = UserType() != 1 ? State::StartAd : State::GuestPrompt2;
            return {};
        case State::GuestPrompt1:
            return OnGuestPrompt(false);
        case State::GuestPrompt1Answered:
            if (m_answer == Code::OK) {
                m_state = State::GuestConvert1;
                return {.nextFrame = true};
            }
            m_state = State::StartAd;
            return {};
        case State::GuestConvert1:
            return OnConvert(State::StartAd);
        case State::StartAd:
            return OnStartAd();
        case State::Ended:
            return {};
    }
    return {};
}

MainStartSequence::Wait MainStartSequence::OnNewVersion() {
    // Set first, so that every return below moves on. Once there is a Navigation, Count runs
    // whatever the push reports, so an available version holds back the start-up message and the
    // location popup.
    m_state = State::PushTopics;
    if (!AppData::current().appValue.IsNewVerAvailable()) return {};
    Navigation* nav = Navigation::current();
    if (!nav) return {};
    Count();
    nav->PushPopupAlert(
        Text("goto_market"),
        [](Code a_code, const HParams&) {
            if (a_code == Code::OK) {
                const std::string store =
                    Config::GetString(DataManager::bIsIOS() ? "URL_APP_STORE" : "URL_GOOGLE_PLAY");
                if (!store.empty()) engine::OpenURL(store);
            }
            FirebaseManager::CouldPushMessageView = true;
        },
        Text("new_version"), Text("BTN_YES"), Text("BTN_NO"));
    return {};
}

engine::FrameTask MainStartSequence::PushTopicsTask() {
    co_await engine::Until{[] { return FirebaseManager::current() != nullptr; }};
    co_await engine::Seconds{0.1};
    FirebaseManager* push = FirebaseManager::current();
    if (!push) co_return;
    if (!Korea()) {
        co_await push->InitTopics(false);
        co_return;
    }
    AppManager* app = AppManager::current();
    if (!app) co_return;
    // Whatever the consent answer, the topics follow it.
    app->CheckAdAgree(
        [](bool) {
            // The lambda is no coroutine and cannot co_await, so InitTopics is spawned as a task.
            // The manager is looked up anew because the answer may come much later.
            if (FirebaseManager* p = FirebaseManager::current())
                engine::Spawn(p->InitTopics(true), std::function<void(std::optional<HKeyValueData>)>{});
        },
        false);
}

// The notice needs all three: a locale other than Korea, user type 0 and an unset skip flag. Count
// is taken at the decision, before anything has opened.
MainStartSequence::Wait MainStartSequence::OnFirstUse() {
    if (Korea() || UserType() != 0 || DataManager::GetBool("SKIP_BEFORE_USING_NORVELANTH", false)) {
        m_state = State::Intro;
        return {};
    }
    Count();
    m_state = State::FirstUseOpen;
    return {.whenActive = true, .seconds = 0.5};
}

MainStartSequence::Wait MainStartSequence::OnIntro() {
    if (DataManager::GetBool("SKIP_INTRO", false)) {
        m_state = State::Tutorial;
        return {};
    }
    Count();
    m_state = State::IntroOpen;
    return {.whenActive = true, .seconds = 0.5};
}

// The mirror of OnFirstUse: here every locale but Korea passes. With an unchanged locale, one run
// opens the first-use notice or the tutorial, not both.
MainStartSequence::Wait MainStartSequence::OnTutorial() {
    if (!Korea() || DataManager::GetBool("TUTORIAL_01_SKIP", false)) {
        m_state = State::Intent;
        return {};
    }
    Count();
    m_state = State::TutorialOpen;
    return {.whenActive = true};
}

MainStartSequence::Wait MainStartSequence::OnIntent(ViewMain& a_view) {
    m_state = State::DataSets;
    // Raised before ProcIntentParams is called: should the callback run within that call, raising
    // the flag afterwards would undo it and the wait would never end.
    m_bWaiting = true;
    const std::weak_ptr<MainStartSequence> weak = m_self;
    a_view.ProcIntentParams([weak] {
        if (const auto self = weak.lock()) self->m_bWaiting = false;
    });
    return {.until = [weak] {
        const auto self = weak.lock();
        return !self || !self->m_bWaiting;
    }};
}

MainStartSequence::Wait MainStartSequence::OnCovid() {
    m_state = State::StartPopup;
    const std::string date = DataManager::GetString(CovidKey("LATEST_ALARM_COVID_DATE_"), "");
    if (date.empty()) return {};
    const std::optional<DateTime> when = HString::TryParseDateTime(date);
    if (!when) {
        engine::Log::Warning("The stored COVID-19 check time is no date-time: " + date);
        return {};
    }
    // Strictly earlier than now: a check stored for 09:00 is passed over at 08:59 and at exactly
    // 09:00, and asked at 09:01.
    if (!(*when < HTime::Now())) return {};
    Count();
    m_state = State::CovidAsk;
    return {.whenActive = true, .seconds = 1.0};
}

MainStartSequence::Wait MainStartSequence::OnCovidAsk(ViewMain& a_view) {
    m_state = State::StartPopup;
    Navigation* nav = Navigation::current();
    if (!nav) return {};
    const engine::Ref<ViewMain> view(&a_view);
    // Built now and copied into the callback, so the answer clears the entries of the baby
    // selected when the question was asked.
    const std::string dateKey = CovidKey("LATEST_ALARM_COVID_DATE_");
    const std::string stateKey = CovidKey("LATEST_ALARM_COVID_");
    const bool shown = nav->PushPopupAlert(
        Text("covid_text3"), Answering([view, dateKey, stateKey](Code a_code) {
            // Either answer clears both entries. With the date empty, OnCovid passes until a new
            // one is stored.
            DataManager::SetString(stateKey, "");
            DataManager::SetString(dateKey, "");
            if (a_code != Code::OK) return;
            // Put off a frame so that nothing is opened from inside the alert's own callback. The
            // screen may be gone by then, hence the Ref; the toast does not need it.
            HProcManager::RunNextFrameOnMainThread([view] {
                if (Navigation* n = Navigation::current())
                    n->ShowToast(Text("covid_text4"), 3.0f, UIToast::TOAST_POS::POS_BOTTOM);
                if (ViewMain* v = view.Get(); v && !v->IsDestroyed()) v->OnBtnQuarelvine();
            });
        }),
        "", Text("BTN_YES"), Text("BTN_NO"));
    return UntilAnswered(shown);
}

MainStartSequence::Wait MainStartSequence::OnStartPopup() {
    m_state = State::Guest;
    // Anything counted earlier in this run holds the message back, and GetStartPopupMessage is
    // then not even called.
    if (m_nShown != 0) return {};
    const HKeyValueDataNode::Ptr entry = AppData::current().DataCache.GetStartPopupMessage(true);
    if (!entry) return {};
    const std::string message = MainServerData::Member(*entry, "message");
    Navigation* nav = Navigation::current();
    if (message.empty() || !nav) return {};
    const std::string viewName = MainServerData::Member(*entry, "view_name");
    HParams params = StartPopupParams(*entry);
    const bool shown = nav->PushPopupAlert(
        message,
        [viewName, params](Code a_code, const HParams&) {
            if (a_code != Code::OK || viewName.empty()) return;
            // The name comes from a stored message: only a plain screen name is pushed.
            if (!ScreenLink::IsScreenName(viewName)) {
                engine::Log::Warning("A start-popup message names no screen it may open: " + viewName);
                return;
            }
            if (Navigation* n = Navigation::current()) n->PushView(viewName, params);
        },
        "", MainServerData::Member(*entry, "btn_ok"), MainServerData::Member(*entry, "btn_cancel"));
    // Counted only if the alert came up. It is not awaited: OnGuest runs in the same frame, and
    // the count holds back the location popup but not a guest prompt.
    if (shown) Count();
    return {};
}

// Prompt 2 is tested first, so with both switches on a user of type 1 gets it and not prompt 1.
// The guest prompts ignore m_nShown; the location popup needs it to be zero.
MainStartSequence::Wait MainStartSequence::OnGuest(ViewMain& a_view) {
    if (UserType() == 1 && MainServerData::AppValueOn("SHOW_GUEST_POPUP2")) {
        Count();
        m_state = State::GuestPrompt2;
        return {.whenActive = true, .seconds = 0.1};
    }
    if (UserType() == 1 && MainServerData::AppValueOn("SHOW_GUEST_POPUP1")) {
        Count();
        m_state = State::GuestPrompt1;
        return {.whenActive = true, .seconds = 0.1};
    }
    if (m_nShown == 0) {
        a_view.OnInitLocationPopup();
        Count();
    }
    m_state = State::StartAd;
    return {};
}

MainStartSequence::Wait MainStartSequence::OnGuestPrompt(bool a_bPrompt2) {
    Navigation* nav = Navigation::current();
    bool shown = false;
    if (nav && a_bPrompt2)
        shown = nav->PushPopupAlertPreventClose(Text("guest_popup2_msg"), Answering(),
                                                Text("guest_popup1_title"), Text("guest_popup_btn2"), "");
    else if (nav)
        shown =
            nav->PushPopupAlertPreventClose(Text("guest_popup1_msg"), Answering(), Text("guest_popup1_title"),
                                            Text("guest_popup_btn2"), Text("guest_popup_btn1"));
    // Without an alert there is nothing the user could answer: the sequence goes on to its end.
    m_state = !shown       ? State::StartAd
              : a_bPrompt2 ? State::GuestPrompt2Answered
                           : State::GuestPrompt1Answered;
    return UntilAnswered(shown);
}

MainStartSequence::Wait MainStartSequence::OnConvert(State a_next) {
    Navigation* nav = Navigation::current();
    HView* screen = nav ? nav->PushView("ViewChangeToRegularMemeber") : nullptr;
    // A screen that cannot open cannot convert the user either: prompt 2 would ask for ever.
    m_state = screen ? a_next : State::StartAd;
    return UntilClosed(screen);
}

// Ends the sequence without an AdManager too; the empty Wait lets Run set m_bInitProc in the same
// frame.
MainStartSequence::Wait MainStartSequence::OnStartAd() {
    if (AdManager* ads = AdManager::current()) {
        ads->PushStartAd();
        ads->SetAdEnable(true);
    }
    m_state = State::Ended;
    return {};
}

// The flag goes up before the listener that clears it is added. The listener holds a weak pointer,
// so it does nothing if the view outlives the sequence.
MainStartSequence::Wait MainStartSequence::UntilClosed(HView* a_view) {
    if (!a_view) return {};
    m_bWaiting = true;
    const std::weak_ptr<MainStartSequence> weak = m_self;
    a_view->OnViewWillClose.AddListener([weak] {
        if (const auto self = weak.lock()) self->m_bWaiting = false;
    });
    return {.until = [weak] {
        const auto self = weak.lock();
        return !self || !self->m_bWaiting;
    }};
}

// Needs m_bWaiting already raised by Answering and does not raise it itself: an answer given
// during the push has cleared it by now and would be lost.
MainStartSequence::Wait MainStartSequence::UntilAnswered(bool a_bShown) {
    if (!a_bShown) {
        m_bWaiting = false;
        return {};
    }
    const std::weak_ptr<MainStartSequence> weak = m_self;
    return {.until = [weak] {
        const auto self = weak.lock();
        return !self || !self->m_bWaiting;
    }};
}

// The old answer is dropped so that a prompt cannot read the one before it. a_then runs even when
// the sequence is gone, and before the wait ends, so its effects precede the next step.
PopupAlert::Callback MainStartSequence::Answering(std::function<void(Code)> a_then) {
    m_bWaiting = true;
    m_answer.reset();
    const std::weak_ptr<MainStartSequence> weak = m_self;
    return [weak, then = std::move(a_then)](Code a_code, const HParams&) {
        if (then) then(a_code);
        if (const auto self = weak.lock()) {
            self->m_answer = a_code;
            self->m_bWaiting = false;
        }
    };
}

}  // namespace vesko
