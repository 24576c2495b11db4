/*
 * Drives the permissions of a test engine frame by frame and compares what they report with the
 * focus changes a component hears. A request takes the focus away inside the call, and a later
 * frame brings it back together with the dialog's answer. Grants, scripted answers and the focus
 * delay are therefore set before Request, and results are read after stepping. Tests that run
 * several cases on one engine call Reset first, so that no case inherits the grants or the request
 * list of the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/phone/permissions/Permissions.h"
#include "tests/support/TestEngine.h"

using vesko::engine::Object;
using vesko::phone::Permissions;
using vesko::test::TestEngine;

namespace {

constexpr const char* kCamera = "android.permission.CAMERA";
constexpr const char* kFine = "android.permission.ACCESS_FINE_LOCATION";

// Records the focus changes a component hears, with the frame each came in.
class FocusRecorder : public vesko::engine::Component {
public:
    struct Change {
        bool focused;
        int64_t frame;
        // Lets a test compare the whole list of changes, order and frames included, in one
        // EXPECT_EQ.
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
    // Must be set before the first focus change arrives, because OnApplicationFocus uses it
    // without a check.
    const vesko::engine::Engine* engine = nullptr;
    void OnApplicationFocus(bool a_bFocused) override {
        changes.push_back({a_bFocused, engine->frameCount()});
    }
};

class PermissionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_recorder = Object::Create("Focus")->AddComponent<FocusRecorder>();
        m_recorder->engine = &m_te.engine();
        // Stepped only after the recorder has its engine pointer, so a focus change in this frame
        // could already be recorded.
        m_te.StepFrame();
    }
    Permissions& permissions() { return Permissions::Of(m_te.engine()); }

    TestEngine m_te;
    FocusRecorder* m_recorder = nullptr;
};

}  // namespace

TEST_F(PermissionsTest, OnADesktopEveryPermissionIsGrantedButNoEmptyName) {
    EXPECT_TRUE(permissions().IsGranted(kCamera));
    EXPECT_TRUE(permissions().IsGranted("any.other.name"));
    EXPECT_FALSE(permissions().IsGranted(""));
    EXPECT_TRUE(permissions().HasFocus());
}

TEST_F(PermissionsTest, ARequestTakesTheFocusAtOnceAndGivesItBackOnTheNextFrame) {
    // Taken before the request: the loss must carry this same frame number and the return the next
    // one.
    const int64_t asked = m_te.engine().frameCount();
    permissions().Request(kCamera);
    EXPECT_FALSE(permissions().HasFocus());
    ASSERT_EQ(m_recorder->changes, (std::vector<FocusRecorder::Change>{{false, asked}}));

    m_te.StepFrame();
    EXPECT_TRUE(permissions().HasFocus());
    EXPECT_EQ(m_recorder->changes, (std::vector<FocusRecorder::Change>{{false, asked}, {true, asked + 1}}));
    EXPECT_TRUE(permissions().IsGranted(kCamera));
    EXPECT_EQ(permissions().Requests(), std::vector<std::string>{kCamera});

    m_te.StepFrames(3);
    EXPECT_EQ(m_recorder->changes.size(), 2u) << "one dialog, one loss and one return of the focus";
}

TEST_F(PermissionsTest, TheDialogsAnswerHoldsOnceTheFocusIsBack) {
    struct Case {
        const char* name;
        bool grantedBefore;
        Permissions::Answer answer;
        // What IsGranted says between the request and the next frame, while the answer is still
        // open.
        bool grantedDuring;
        bool grantedAfter;
    };
    const Case cases[] = {
        {"not granted, the dialog grants", false, Permissions::Answer::Grant, false, true},
        {"not granted, the dialog refuses", false, Permissions::Answer::Refuse, false, false},
        {"granted, a refusing dialog takes nothing back", true, Permissions::Answer::Refuse, true, true},
    };
    for (const Case& c : cases) {
        permissions().Reset();
        permissions().SetGranted(kCamera, c.grantedBefore);
        permissions().SetAnswer(kCamera, c.answer);
        permissions().Request(kCamera);
        EXPECT_EQ(permissions().IsGranted(kCamera), c.grantedDuring) << c.name;
        m_te.StepFrame();
        EXPECT_EQ(permissions().IsGranted(kCamera), c.grantedAfter) << c.name;
        EXPECT_TRUE(permissions().IsGranted(kFine)) << c.name << ": other permissions are untouched";
    }
}

TEST_F(PermissionsTest, ARefusalIsKeptUntilReset) {
    permissions().Refuse(kFine);
    EXPECT_FALSE(permissions().IsGranted(kFine));
    // The second round shows that one request does not use the refusal up.
    for (int i = 0; i < 2; ++i) {
        permissions().Request(kFine);
        m_te.StepFrame();
        EXPECT_FALSE(permissions().IsGranted(kFine)) << "request " << i;
    }
    permissions().Reset();
    EXPECT_TRUE(permissions().IsGranted(kFine));
    EXPECT_TRUE(permissions().Requests().empty());
}

TEST_F(PermissionsTest, AScriptedDelayKeepsTheFocusAwayThatManyFrames) {
    struct Case {
        int delay;
        int framesAway;
    };
    // Below one frame the focus still comes back on the next frame, never inside the request.
    const Case cases[] = {{3, 3}, {1, 1}, {0, 1}, {-5, 1}};
    for (const Case& c : cases) {
        permissions().Reset();
        permissions().SetFocusDelayFrames(c.delay);
        permissions().SetGranted(kCamera, false);
        permissions().Request(kCamera);
        int away = 0;
        // The limit of 10 ends the loop if the focus never returns, and the count check below then
        // fails. With a delay of 3 the loop steps three frames and away ends at 3.
        while (!permissions().HasFocus() && away < 10) {
            EXPECT_FALSE(permissions().IsGranted(kCamera)) << "delay " << c.delay << ": answered early";
            m_te.StepFrame();
            ++away;
        }
        EXPECT_EQ(away, c.framesAway) << "delay " << c.delay;
        EXPECT_TRUE(permissions().IsGranted(kCamera)) << "delay " << c.delay;
    }
}

TEST_F(PermissionsTest, ARequestWhileTheDialogIsOpenJoinsIt) {
    // The camera dialog is due two frames after its request. The second request comes one frame
    // in, so if it restarted the delay, the focus would still be away after the next step.
    permissions().SetFocusDelayFrames(2);
    permissions().SetGranted(kCamera, false);
    permissions().Refuse(kFine);
    permissions().Request(kCamera);
    m_te.StepFrame();
    permissions().Request(kFine);
    m_te.StepFrame();
    EXPECT_TRUE(permissions().HasFocus()) << "closed when the first dialog was due";
    EXPECT_TRUE(permissions().IsGranted(kCamera));
    EXPECT_FALSE(permissions().IsGranted(kFine));
    // Two changes mean one loss and one return, so the joining request sent no loss of its own.
    ASSERT_EQ(m_recorder->changes.size(), 2u);
    EXPECT_FALSE(m_recorder->changes[0].focused);
    EXPECT_TRUE(m_recorder->changes[1].focused);
    EXPECT_EQ(permissions().Requests(), (std::vector<std::string>{kCamera, kFine}));
}

TEST_F(PermissionsTest, AnEmptyNameOpensNoDialog) {
    permissions().Request("");
    EXPECT_TRUE(permissions().HasFocus());
    EXPECT_TRUE(m_recorder->changes.empty());
    EXPECT_TRUE(permissions().Requests().empty());
}
