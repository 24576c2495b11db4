#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "framework/ui/popups/PopupAlert.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HView;
class ViewMain;

// What the main screen works through once per screen object when it is first activated: the new-version
// prompt and the push-topic refresh (neither awaited), the first-use notice, the intro pages, the tutorial,
// a pending widget intent, the data sets, the COVID-19 check prompt, a queued start-popup message, the guest
// prompts or a location-popup evaluation, and the start ad. It runs as a frame task of the dispatcher object,
// so that a screen pushed over the main screen does not end it; it ends when the main screen object goes.
//
// Written as an explicit state machine: each state does its step and names what to wait for before the next
// state runs (the main screen being active, some seconds, a condition, the next frame). A state that does not
// apply passes at once. Anything opened adds to a counter of things shown.
class MainStartSequence {
public:
    enum class State {
        NewVersion,
        PushTopics,
        FirstUse,
        FirstUseOpen,
        Intro,
        IntroOpen,
        Tutorial,
        TutorialOpen,
        Intent,
        DataSets,
        Covid,
        CovidAsk,
        StartPopup,
        Guest,
        GuestPrompt2,
        GuestPrompt2Answered,
        GuestConvert2,
        GuestConverted2,
        GuestPrompt1,
        GuestPrompt1Answered,
        GuestConvert1,
        StartAd,
        Ended,
    };

    // What the run loop waits for after a state, in this order; nothing set goes on at once.
    struct Wait {
        bool whenActive = false;  // the main screen object active in the scene (nothing covers it)
        double seconds = 0;
        std::function<bool()> until = {};
        bool nextFrame = false;
    };

    // Starts the sequence of this screen on the dispatcher object; none without a dispatcher.
    static std::shared_ptr<MainStartSequence> Start(ViewMain& a_view);
    // Ends it where it waits; the main screen calls it when it goes.
    void Stop();

    State state() const { return m_state; }
    int shownCount() const { return m_nShown; }

private:
    using Code = PopupAlert::ResultCode;

    explicit MainStartSequence(ViewMain& a_view);

    static engine::FrameTask Run(std::shared_ptr<MainStartSequence> a_self);
    static engine::FrameTask PushTopicsTask();

    // Does the current state's step, moves to the next state and says what to wait for.
    Wait Advance(ViewMain& a_view);
    Wait OnNewVersion();
    Wait OnFirstUse();
    Wait OnIntro();
    Wait OnTutorial();
    Wait OnIntent(ViewMain& a_view);
    Wait OnCovid();
    Wait OnCovidAsk(ViewMain& a_view);
    Wait OnStartPopup();
    Wait OnGuest(ViewMain& a_view);
    Wait OnGuestPrompt(bool a_bPrompt2);
    Wait OnConvert(State a_next);
    Wait OnStartAd();

    // Waits (through m_bWaiting) until the view closes; nothing to wait for when none was opened.
    Wait UntilClosed(HView* a_view);
    Wait UntilAnswered(bool a_bShown);
    // An alert callback that keeps the answer and ends the wait.
    PopupAlert::Callback Answering(std::function<void(Code)> a_then = {});
    void Count() { ++m_nShown; }

    engine::Ref<ViewMain> m_view;
    std::weak_ptr<MainStartSequence> m_self;
    State m_state = State::NewVersion;
    int m_nShown = 0;
    // The one step waited for at a time: set when it opens something, cleared when that closes or answers.
    bool m_bWaiting = false;
    std::optional<Code> m_answer;
    engine::FrameTaskHandle m_run;
    engine::FrameTaskHandle m_topics;
};

}  // namespace vesko
