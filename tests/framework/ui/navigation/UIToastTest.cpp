/*
 * Tests the toast over time: its fades, its queue, its position and a call from another thread.
 * ToastWorld steps the engine frame by frame, and Watch turns what it sees into a list of shows
 * with message, start and end, which the tests compare with the expected lengths. ShowToast drops
 * whatever is shown or queued, while AddToast lines up behind it. The toast object does not exist
 * before the first message that is not empty, so the helpers, except Showing, must not be used
 * earlier.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/navigation/UIToast.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;
using vesko::UIToast;
using TOAST_POS = vesko::UIToast::TOAST_POS;

namespace {

// One stretch of time in which the toast body was shown, with its message.
struct Shown {
    std::string message;
    double from = 0;
    // Stays at -1 when the toast is still up at the end of the watch, which makes its length
    // negative and fails a length check.
    double to = -1;
};

// The toast of the packaged template, watched frame by frame.
struct ToastWorld : NavWorld {
    UIToast* Toast() { return UIToast::current(); }
    Object& Body() { return Toast()->AniLayout->object(); }
    bool Showing() { return Toast() && Body().activeSelf(); }
    std::string Message() { return Toast()->TextMessage->text(); }
    TextAnchor Alignment() { return Toast()->_LayoutView->childAlignment(); }
    double Now() { return engine().time(); }
    // Steps for that long and notes every show of the body.
    std::vector<Shown> Watch(double a_seconds) {
        std::vector<Shown> out;
        const double end = Now() + a_seconds;
        bool was = Showing();
        // A toast already up counts from the start of the watch, so its measured length leaves out
        // the time before.
        if (was) out.push_back({Message(), Now()});
        while (Now() < end) {
            StepFrame();
            const bool is = Showing();
            // One toast can follow another without a frame in which the body is hidden, so a new
            // message also ends one show and starts the next. Two equal messages in a row would
            // therefore count as one show.
            if (is && (!was || out.back().message != Message())) {
                if (was) out.back().to = Now();
                out.push_back({Message(), Now()});
            } else if (!is && was) {
                out.back().to = Now();
            }
            was = is;
        }
        return out;
    }
};

constexpr double kFrame = 1.0 / 20;  // the governor's still rate

TEST(UIToastTest, AToastFadesInHoldsAndFadesOutAtMostEightyPercentOpaque) {
    ToastWorld w;
    w.nav->ShowToast("");
    EXPECT_EQ(UIToast::current(), nullptr) << "an empty message makes nothing";

    w.nav->ShowToast("Saved");
    ASSERT_NE(w.Toast(), nullptr);
    EXPECT_FALSE(w.Showing()) << "it waits for the dispatcher's second pass";
    w.StepPasses(2);
    ASSERT_TRUE(w.Showing());
    EXPECT_EQ(w.Message(), "Saved");
    EXPECT_EQ(w.Alignment(), TextAnchor::LowerCenter);
    const Image* image = w.Body().GetComponent<Image>();
    float peak = 0;
    const double start = w.Now();
    // The limit of 10 s keeps a toast that never goes away from hanging the test; the length check
    // below then fails.
    while (w.Showing() && w.Now() < start + 10) {
        peak = std::max(peak, image->color().a);
        w.StepFrame();
    }
    // The parts add up to 0.25 + 3 + 0.5 = 3.75 s. Start and end are seen only at whole frames,
    // hence the tolerance of two frames, 0.1 s.
    EXPECT_NEAR(w.Now() - start, 3.75, 2 * kFrame) << "0.25 s in, 3 s held, 0.5 s out";
    EXPECT_LE(peak, 0.8f + 1e-4f);
    // The lower bound shows that the fade really gets near 80 percent; the upper one alone would
    // also accept a toast that stays invisible.
    EXPECT_GT(peak, 0.7f);
    EXPECT_EQ(w.Toast()->QueuedCount(), 0u);
}

TEST(UIToastTest, ShowReplacesWhatIsShownAndQueuedAndTheTopPositionMovesIt) {
    ToastWorld w;
    w.nav->ShowToast("First");
    w.StepPasses(2);
    ASSERT_TRUE(w.Showing());
    w.nav->AddToast("Queued 1");
    w.nav->AddToast("Queued 2");

    w.nav->ShowToast("Second", 1.0f, TOAST_POS::POS_TOP);
    EXPECT_FALSE(w.Showing()) << "the toast being shown ends at once";
    // Six seconds are far more than the 0.25 + 1 + 0.5 = 1.75 s of this toast, so a queued one
    // that survived would still turn up in the list.
    const auto shown = w.Watch(6);
    ASSERT_EQ(shown.size(), 1u) << "queued toasts are dropped";
    EXPECT_EQ(shown[0].message, "Second");
    EXPECT_NEAR(shown[0].to - shown[0].from, 1.75, 2 * kFrame);
    EXPECT_EQ(w.Alignment(), TextAnchor::UpperCenter);

    // 7 matches no named position and stands for a wrong value from a caller. The toast before it
    // was at the top, so the change back to the bottom is visible.
    w.nav->ShowToast("Third", 1.0f, static_cast<TOAST_POS>(7));
    w.StepPasses(2);
    EXPECT_EQ(w.Alignment(), TextAnchor::LowerCenter) << "any other position is the bottom";
}

TEST(UIToastTest, QueuedToastsFollowEachOtherWithTheirFullTime) {
    ToastWorld w;
    w.nav->AddToast("One");
    w.nav->AddToast("Two");
    w.nav->AddToast("Three", 1.0f);
    EXPECT_EQ(w.Toast()->QueuedCount(), 3u);
    // The three shows take 3.75 + 3.75 + 1.75 = 9.25 s together, so 12 s see the last one end as
    // well.
    const auto shown = w.Watch(12);
    ASSERT_EQ(shown.size(), 3u);
    const double lengths[] = {3.75, 3.75, 1.75};
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].message, (std::vector<std::string>{"One", "Two", "Three"})[i]);
        EXPECT_NEAR(shown[i].to - shown[i].from, lengths[i], 2 * kFrame) << shown[i].message;
    }
    EXPECT_NEAR(shown[1].from, shown[0].to, kFrame) << "the next one follows at once";
    EXPECT_FALSE(w.Showing());
}

TEST(UIToastTest, HidingTheCurrentToastMovesOnToTheNext) {
    ToastWorld w;
    w.nav->AddToast("One");
    w.nav->AddToast("Two");
    w.StepPasses(2);
    ASSERT_EQ(w.Message(), "One");
    // No frame is stepped between this call and the checks: the next toast takes over within the
    // call itself.
    w.Toast()->HideCurrentToast();
    EXPECT_TRUE(w.Showing());
    EXPECT_EQ(w.Message(), "Two");
    UIToast::ClearToast();
    EXPECT_FALSE(w.Showing());
    EXPECT_EQ(w.Toast()->QueuedCount(), 0u);
}

TEST(UIToastTest, AnotherThreadMayQueueOnceTheToastExists) {
    ToastWorld w;
    w.nav->AddToast("Main");
    // Fetched on the main thread after the first toast has created the object; the worker only
    // adds to its queue and creates nothing.
    UIToast* toast = w.Toast();
    std::thread worker([toast] { toast->AddToast("Worker", 1.0f, TOAST_POS::POS_BOTTOM); });
    // Joined before any frame is stepped, so the worker's toast is queued behind the first one in
    // every run. Together they take 3.75 + 1.75 = 5.5 s of the 7 s watched.
    worker.join();
    const auto shown = w.Watch(7);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, "Main");
    EXPECT_EQ(shown[1].message, "Worker");
}

}  // namespace
