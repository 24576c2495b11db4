#pragma once

#include <limits>
#include <vector>

#include "framework/ui/navigation/HNavigation.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/TextLayout.h"

namespace vesko {

class HFrameMarker;
class ScrollRectFaster;

// The application's view stack, its single instance, with two things it does every frame:
// - the frame-rate governor: the application runs at DefaultFrameRate on a still screen and raises the rate
//   only while the top screen or popup needs it (its frame markers, a scroll view touched or moving, a screen
//   change), to save the battery;
// - the back key (Escape): the top popup, else the top screen, is asked whether it may close and is closed;
//   the last screen quits the application.
// Both rest from every screen or popup change until the dispatcher's third pass after it, while the change
// runs at MaxFrameRate. Once a screen is up and still, it loads the fonts of the screens' headers ahead, one
// a frame, so that the first frame of the next screen does not pay for their first use.
class Navigation : public HNavigation {
public:
    static constexpr float kEscapeRepeatSeconds = 0.2f;

    // The default family at the sizes and weights of the screens' titles (50 bold), of their back buttons
    // (64, in both weights the screens give it) and of the captions beside them (36).
    static std::vector<engine::TextStyle> HeaderFonts();

    bool UseFlexibleFrameRate = true;
    int DefaultFrameRate = 20;
    // Given to the markers the governor places on scroll views and input fields.
    int WaitScrollFrameRate = 30;
    // While a scroll view is touched or moves.
    int ScrollingFrameRate = 60;
    // During a screen change and while the governor is off.
    int MaxFrameRate = 60;
    // The back key is ignored and the view stack kept inactive while set.
    bool LockEscapeBtn = false;

    Navigation() = default;
    Navigation(const Navigation& a_other);

    // The instance, none before its creation and after its destruction.
    static Navigation* current() { return s_current.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    // The governor, then the back key; this replaces the view container's screen-size check.
    void Update() override;

    void OnViewChanged(HView* a_curView) override;
    void OnPopupVisible(HView* a_curView) override;

    // Callers pair these around work that must run smoothly whatever the markers say.
    void DisableFlexibleFrameRate();
    void EnableFlexibleFrameRate();
    // Gathers the markers of the top popup, or of the top screen, when that object changed.
    void OnCheckViewFrameMarker();
    // Watches the markers on and below the object, inactive ones included, and gives every scroll view,
    // wheel and input field below it a marker at WaitScrollFrameRate; a moving wheel counts as scrolling.
    void AddFrameCheckerItem(engine::Object* a_obj);
    void OnScrollValueChanged(engine::Vec2 a_vtPos);
    void OnBtnBack();
    // The design's aspect at the current width, in a window.
    void CheckResolution();

    // The fonts loaded ahead, HeaderFonts() unless replaced before they have all been loaded; each is read
    // when its turn comes.
    std::vector<engine::TextStyle> FontsAhead = HeaderFonts();
    // Every font of FontsAhead has been laid out on the main thread.
    bool FontsLoadedAhead() const { return m_bFontsLoadedAhead; }
    // A screen is up, no change is under way, nothing is held or scrolled, and the governor is back below
    // the scrolling rate.
    bool IsStill() const;

    int CurrentFrameRate() const { return m_nCurrentFrameRate; }
    bool IsViewChangeFrameLocked() const { return m_bViewChangeFrameLock; }
    size_t WatchedMarkerCount() const { return m_ltCurrentFrameCheckItems.size(); }
    bool WatchesScrollView() const { return m_bExistScrollInFrameCheckList; }

private:
    struct ScrollSubscription {
        engine::Ref<ScrollRectFaster> scroll;
        int id = 0;
    };

    void OnScreenChanged();
    void SetFrameRate(int a_nFrameRate);
    void WatchMarker(HFrameMarker* a_marker, bool a_bMoveToEnd);
    void Governor();
    void BackKey();
    engine::FrameTask LoadFontsAhead();

    bool m_bViewChangeFrameLock = false;
    bool m_bFontsLoadedAhead = false;
    engine::FrameTaskHandle m_fontsAheadTask;
    // Far enough in the past that a press right after the start counts.
    float m_fLastEscapedTime = -std::numeric_limits<float>::infinity();
    int m_nCurrentFrameRate = -1;
    float m_fFrameCheckInterval = 0.2f;
    float m_fFrameCheckTimeCur = 0;
    engine::Ref<HView> m_lastFrameCheckView;
    std::vector<engine::Ref<HFrameMarker>> m_ltCurrentFrameCheckItems;
    bool m_bExistScrollInFrameCheckList = false;
    bool m_bScrolling = false;
    std::vector<ScrollSubscription> m_scrollSubscriptions;
    static inline engine::Ref<Navigation> s_current;
};

}  // namespace vesko
