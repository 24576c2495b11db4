// Parts a finger touches on the packaged screens, measured where the program lays them out (1080 x 1920):
// each is at least the 132 px of the shared close button, none sits on another, and the timeline's "+"
// leaves the last row free.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ui/navigation/HNavigation.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::PhoneProcess;
using vesko::test::TempDir;

namespace {

// Each test starts a program with a local guest and one child, opens screens through the
// navigation and compares rectangles read from the laid-out objects. BoxOf gives a drawn
// rectangle, TouchBoxOf widens it by the touch padding, and ClippedBox cuts it to the masks above.
// The first three tests look at chosen parts by path, while the last walks the packaged screens
// and probes margins with raycasts as well. Its known exceptions stand in three tables, and an
// entry that no longer excuses anything fails the test, so layout and tables have to change
// together.
constexpr float kTouch = 132;

struct Box {
    float left, bottom, right, top;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    // The comparisons are strict, so boxes that only share an edge do not overlap: 0 to 132 beside
    // 132 to 264 passes, while 0 to 133 beside it fails. Chips and rows may therefore touch
    // without a gap.
    bool Overlaps(const Box& a_o) const {
        return left < a_o.right && a_o.left < right && bottom < a_o.top && a_o.bottom < top;
    }
};

Box BoxOf(const engine::Object& a_object) {
    // Pending layout is applied before the corners are read; otherwise a screen just opened or
    // changed could be measured at its earlier place.
    engine::Canvas::ForceUpdateCanvases();
    engine::Vec3 c[4];
    engine::RectTransform::Of(a_object)->GetWorldCorners(c);
    // Corner 0 is taken as the lower left and corner 2 as the upper right, with y growing upwards.
    // Two corners describe the whole box only for a part that is not rotated.
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

// Where a touch reaches the button: its own rectangle and every graphic under it that takes touches, as far
// as their padding reaches.
void AddTouches(engine::Object& a_object, Box& a_box) {
    // The padding counts outwards and equally on both sides of an axis: a graphic 76 px wide with
    // a padding of 28 grows the box to 28 + 76 + 28 = 132. Graphics that are disabled or take no
    // touches add nothing.
    for (const engine::Graphic* g : a_object.GetComponents<engine::Graphic>()) {
        if (!g->raycastTarget() || !g->enabled()) continue;
        const Box b = BoxOf(a_object);
        const engine::Vec2 pad = g->raycastPadding();
        a_box = {std::min(a_box.left, b.left - pad.x), std::min(a_box.bottom, b.bottom - pad.y),
                 std::max(a_box.right, b.right + pad.x), std::max(a_box.top, b.top + pad.y)};
    }
    // The recursion hands the same box down, so the result is the bounding box of all touchable
    // parts, including any gap between them. Hidden children are left out, but the object passed
    // in first is not asked whether it shows.
    for (size_t i = 0; i < a_object.childCount(); ++i)
        if (engine::Object* child = a_object.GetChild(i); child->activeInHierarchy())
            AddTouches(*child, a_box);
}

// Starting from the button's own rectangle means that the result is never smaller than the drawn
// button, even when no graphic on it takes touches.
Box TouchBoxOf(engine::Object& a_button) {
    Box box = BoxOf(a_button);
    AddTouches(a_button, box);
    return box;
}

class TouchTargetsRoadTest : public ::testing::Test {
protected:
    TouchTargetsRoadTest() : run(dir.Path() / "data") {}
    void SetUp() override {
        // Sign-in comes first, since the child is stored and selected in the running program. A
        // fatal failure here keeps the test body from running, so the tests can count on a guest
        // with a selected child.
        ASSERT_TRUE(test::StartLocalGuest(run));
        test::StoreAndSelectPersonOne(
            {R"({"_id":"1","name":"Ari","birthday":"2024-05-10 00:00:00",)"
             R"("weight":"12","is_delete":"0","last_update_de":"2026-01-01 00:00:00"})"});
    }
    engine::Object* Open(const std::string& a_strName, HParams a_params = HParams()) {
        Navigation* nav = Navigation::current();
        // Only a name that begins with "Popup" goes to the popup stack; the same word further
        // inside a name does not count. The cast gives both branches one type, and the parameters
        // are moved in whichever single branch runs.
        HView* view = a_strName.rfind("Popup", 0) == 0
                          ? static_cast<HView*>(nav->PushPopup(a_strName, std::move(a_params)))
                          : nav->PushView(a_strName, std::move(a_params));
        // The frames let the new screen build and lay itself out before anyone measures it. The
        // last test does not rely on such a fixed count and waits until the buttons stand still.
        run.StepFrames(10);
        if (!view) ADD_FAILURE() << "no " << a_strName;
        return view ? &view->object() : nullptr;
    }
    static engine::Object* At(engine::Object* a_root, const char* a_szPath) {
        // A null root is accepted, so a screen that failed to open leads to one more recorded
        // failure here and not to a crash. The caller still gets null and has to check it.
        engine::Object* o = a_root ? a_root->Find(a_szPath) : nullptr;
        if (!o) ADD_FAILURE() << "no " << a_szPath;
        return o;
    }
    static void ExpectFingerSized(engine::Object* a_root, const char* a_szPath) {
        engine::Object* button = At(a_root, a_szPath);
        // At has already recorded the missing path, so returning quietly loses nothing.
        if (!button) return;
        const Box touch = TouchBoxOf(*button);
        EXPECT_GE(touch.width(), kTouch) << a_szPath;
        EXPECT_GE(touch.height(), kTouch) << a_szPath;
    }

    // The order of these two members matters: the program is constructed with a path inside the
    // directory, and members are destroyed in reverse, so the program is gone before its
    // directory.
    TempDir dir;
    PhoneProcess run;
};

TEST_F(TouchTargetsRoadTest, SmallButtonsTakeAFingerWithoutLookingBigger) {
    engine::Object* main = &Navigation::current()->GetTopView()->object();
    ExpectFingerSized(main, "Canvas/Body/InputBoxDefault/CardReducer/BtnReducerInfo");
    // BoxOf leaves touch padding out, so this pins the drawn width while the check above pins the
    // touch size. Enlarging the picture to gain touch room would pass the first and fail here.
    EXPECT_FLOAT_EQ(BoxOf(*At(main, "Canvas/Body/InputBoxDefault/CardReducer/BtnReducerInfo/Face")).width(),
                    76)
        << "the drawn mark keeps its size";

    engine::Object* login = Open("ViewLogin");
    // Both faces of the toggle are measured whichever one shows, because ExpectFingerSized does
    // not ask whether the object is active.
    for (const char* face : {"Canvas/Body/TogglePassword/On", "Canvas/Body/TogglePassword/Off"})
        ExpectFingerSized(login, face);

    engine::Object* filter = Open("PopupVaccineReviewFilter");
    ExpectFingerSized(filter, "Canvas/Body/Head/BtnClose");
}

TEST_F(TouchTargetsRoadTest, TheTimelinesChipsTakeAFingerEachAndTheAddButtonLeavesTheLastRowFree) {
    engine::Object* timeline = Open("ViewTimeline");
    engine::Object* filters = At(timeline, "Canvas/Root/Filters");
    ASSERT_NE(filters, nullptr);
    std::vector<std::pair<std::string, Box>> chips;
    for (size_t i = 0; i < filters->childCount(); ++i) {
        engine::Object* chip = filters->GetChild(i);
        if (!chip->activeInHierarchy()) continue;
        // Only the face that is showing is measured, as a hidden one takes no touches and would
        // lie over its twin in the overlap check below.
        for (const char* face : {"On", "Off"}) {
            engine::Object* f = chip->FindChild(face);
            if (!f || !f->activeInHierarchy()) continue;
            const Box touch = TouchBoxOf(*f);
            EXPECT_GE(touch.height(), kTouch) << chip->name();
            EXPECT_GE(touch.width(), kTouch) << chip->name();
            chips.emplace_back(chip->name(), touch);
        }
    }
    // Without this floor an empty or renamed filter bar would let the loops below pass with
    // nothing to compare.
    ASSERT_GE(chips.size(), 10u);
    for (size_t i = 0; i < chips.size(); ++i)
        for (size_t j = i + 1; j < chips.size(); ++j)
            EXPECT_FALSE(chips[i].second.Overlaps(chips[j].second))
                << chips[i].first << " and " << chips[j].first;
    const Box list = BoxOf(*At(timeline, "Canvas/Root/List"));
    // With y growing upwards, a chip is clear of the list when its lower touch edge is at or above
    // the list's upper edge. Padding added to the chips must fit in the space between them.
    for (const auto& [name, touch] : chips) EXPECT_GE(touch.bottom, list.top) << name << " over the list";

    // Scrolled to its end the list's last row ends above the "+": the content leaves that much room.
    const Box add = BoxOf(*At(timeline, "Canvas/Root/BtnMenu"));
    auto* layout = At(timeline, "Canvas/Root/List/Content")->GetComponent<engine::VerticalLayoutGroup>();
    ASSERT_NE(layout, nullptr);
    // The bottom padding has to cover the distance from the list's lower edge to the button's
    // upper edge. With the list ending at 100 and the button's top at 300, at least 200 is needed.
    EXPECT_GE(static_cast<float>(layout->padding().bottom), add.top - list.bottom);
}

TEST_F(TouchTargetsRoadTest, TheTabletPickersCloseButtonSitsOnNoChoice) {
    for (const char* popup : {"PopupSelectTablet", "PopupSelectTablet2"}) {
        for (const char* message : {"", "Half a tablet for under 20 kg."}) {
            // Four combinations of popup and message run through the same checks, so each failure
            // carries the pair it came from.
            SCOPED_TRACE(std::string(popup) + " \"" + message + "\"");
            engine::Object* root =
                Open(popup, HParams::Create().SetString("Message", message).SetInt("Max", 2));
            engine::Object* close = At(root, "Canvas/Body/Panel/BtnClose");
            ASSERT_NE(close, nullptr);
            const Box closeBox = TouchBoxOf(*close);
            EXPECT_GE(closeBox.width(), kTouch);
            for (const char* other : {"Canvas/Body/Panel/TextMessage", "Canvas/Body/Panel/Btn01",
                                      "Canvas/Body/Panel/Btn02", "Canvas/Body/Panel/Btn03"}) {
                engine::Object* o = At(root, other);
                if (!o || !o->activeInHierarchy()) continue;
                // The close button counts with its full touch area but the others with their plain
                // rectangles. The question is whether a finger aimed at a visible choice or the
                // message would close the popup instead.
                EXPECT_FALSE(closeBox.Overlaps(BoxOf(*o))) << other;
            }
            // The popup is taken down before the next combination opens, so each is measured
            // without the former one still on the stack.
            if (HPopup* top = root ? root->GetComponent<HPopup>() : nullptr)
                Navigation::current()->PopPopup(top);
            run.StepFrames(5);
        }
    }
}

// Where a path below a screen's root names an object, for messages and the exemption table.
std::string PathBelow(const engine::Object& a_object, const engine::Object& a_root) {
    std::string path;
    // The path is built from the object upwards, each parent's name put in front, and the root's
    // own name is left out. The root itself gives an empty path; an object outside the root gives
    // its whole chain of parents.
    for (const engine::Object* o = &a_object; o && o != &a_root; o = o->parent())
        path = path.empty() ? o->name() : o->name() + "/" + path;
    return path;
}

bool IsBelow(const engine::Object& a_object, const engine::Object& a_ancestor) {
    // The walk begins at the parent, so an object is not below itself. Callers that accept the
    // object too compare for equality first.
    for (const engine::Object* o = a_object.parent(); o; o = o->parent())
        if (o == &a_ancestor) return true;
    return false;
}

// Touch areas that stay under a finger's width, each with why. A path ending in "*" covers what starts so.
struct Exemption {
    // The screen name has to match exactly; the star works only at the end of the path.
    const char* screen;
    const char* path;
    const char* why;
};

// The first matching entry wins and only that one is marked as used. An entry hidden behind a
// broader one for the same screen would stay unmarked and fail at the end of the test, so keep
// entries from covering each other.
const std::vector<Exemption> kSmallExemptions = {
    // Rows stacked at their pitch: the touch already fills it, and more would take the next row's.
    {"PopupMenu", "Canvas/Layout/Rows/*", "side menu rows at their 124 px pitch, no gap"},
    {"PopupSymptom", "Canvas/Body/Layout/ScrollRect/Content/Row(Clone)/*", "list rows at a 122 px pitch"},
    {"PopupVaccination", "Canvas/Body/Layout/ScrollRect/Content/Row(Clone)/*", "list rows at a 122 px pitch"},
    // Left as they are for now: each reaches halfway to its neighbour, and a finger's reach needs the
    // layout itself to move apart.
    {"ViewMain", "Canvas/Body/Btn*", "a shared style draws their face; an instance cannot pad its image"},
    {"ViewHospitalFind", "Canvas/Root/Tabs/*", "tabs 18 px above the filters"},
    {"ViewHospitalFind", "Canvas/Root/Filters/*", "filters 18 px below the tabs"},
    {"ViewMaskFind", "Canvas/Root/Tabs/*", "tabs 18 px above the filters"},
    {"ViewMaskFind", "Canvas/Root/Filters/*", "filters 18 px below the tabs"},
    {"ViewLogin", "Canvas/Body/Btn*", "links 30 px apart (130 px)"},
    {"ViewVaccineInputVaccine", "Canvas/Body/Layout/*", "fields 18 px apart"},
    {"ViewVaccineInputInoculationFever", "Canvas/Body/Layout/*", "fields 18 px apart"},
    {"ViewVaccineLocalReaction", "Canvas/Body/ScrollRect/Contents/ToggleGroup2/*",
     "24 px above the photo row"},
    {"ViewVaccineLocalReaction", "Canvas/Body/ScrollRect/Contents/PhotoHeader/BtnAddFile", "24 px below"},
    {"PopupVaccineReviewFilter", "Canvas/Body/Ages/*", "a grid of choices 20 px apart"},
    {"PopupVaccineReviewFilter", "Canvas/Body/Vaccines/*", "a grid of choices 20 px apart"},
    {"ViewVaccineReview", "Canvas/Root/List/Content/Header/LayoutFilter/Row1/ToggleButtonFilter/*",
     "a 72 px box beside its label"},
};

// Touch areas that share a strip with a neighbour on purpose.
const std::vector<Exemption> kOverlapExemptions = {
    {"PopupMenu", "Canvas/BtnBG", "the dimmed backdrop that closes the drawer lies under it"},
    {"PopupChild", "Canvas/BtnBG", "the dimmed backdrop that closes the drawer lies under it"},
    {"PopupFeverNFC", "Canvas/Body/Panel/BtnClose", "the close cross is drawn over the reading's corner"},
};

// Margins a later part takes first (the list below a filter bar, the scroll area beside a top bar's back):
// left for now; the part under the margin was there before it was padded.
const std::vector<Exemption> kCoveredExemptions = {
    {"ViewRespHospitalFind", "Canvas/Root/Filters/*", "the list takes the filters' lower margin"},
    {"ViewPharmacyFind", "Canvas/Root/Filters/*", "the list takes the filters' lower margin"},
    {"ViewReportSelectHospital", "Canvas/Root/Filters/*", "the list takes the filters' lower margin"},
    {"ViewVaccineReaction", "Canvas/Body/TopBar/BtnBack", "the scroll area takes the back's lower margin"},
    {"ViewVaccineLocalReaction", "Canvas/Body/TopBar/BtnBack",
     "the scroll area takes the back's lower margin"},
    {"ViewVaccineLocalReactionSideEffect", "Canvas/Body/TopBar/BtnBack",
     "the scroll area takes the back's lower margin"},
};

bool Matches(const Exemption& a_e, std::string_view a_screen, std::string_view a_path) {
    if (a_screen != a_e.screen) return false;
    const std::string_view pattern = a_e.path;
    if (!pattern.empty() && pattern.back() == '*')
        return a_path.substr(0, pattern.size() - 1) == pattern.substr(0, pattern.size() - 1);
    return a_path == pattern;
}

// Besides finding the entry, this marks it in a_used, which must have as many elements as the
// table. Callers ask only after a rule has been broken, so a mark means that the exemption was
// really needed.
const Exemption* Find(const std::vector<Exemption>& a_table, std::string_view a_screen,
                      std::string_view a_path, std::vector<bool>& a_used) {
    for (size_t i = 0; i < a_table.size(); ++i)
        if (Matches(a_table[i], a_screen, a_path)) {
            a_used[i] = true;
            return &a_table[i];
        }
    return nullptr;
}

// What of the box the masks above it let touches reach (a list's viewport cuts its scrolled rows).
Box ClippedBox(const engine::Object& a_object, Box a_box) {
    // Each mask on the way up narrows the box further. A button scrolled wholly out of view ends
    // with its left beyond its right or its bottom above its top, and then no probe point counts
    // as reached.
    for (const engine::Object* o = a_object.parent(); o; o = o->parent()) {
        if (!o->GetComponent<engine::RectMask2D>() && !o->GetComponent<engine::Mask>()) continue;
        const Box clip = BoxOf(*o);
        a_box = {std::max(a_box.left, clip.left), std::max(a_box.bottom, clip.bottom),
                 std::min(a_box.right, clip.right), std::min(a_box.top, clip.top)};
    }
    return a_box;
}

const engine::Object* TopmostAt(engine::Vec2 a_at) {
    std::vector<engine::RaycastResult> hits;
    engine::EventSystem::current()->RaycastAll(a_at, hits);
    // The first hit is the one in front, the object that would receive the touch. Null means that
    // nothing at the point takes touches.
    return hits.empty() ? nullptr : hits.front().gameObject.Get();
}

// Whether the button's own centre takes touches: one covered there (below the fold under a fixed bar, or
// under a popup) says nothing of its margins.
bool FaceHit(const Box& a_face, const engine::Object& a_button) {
    const engine::Object* top =
        TopmostAt({(a_face.left + a_face.right) / 2, (a_face.bottom + a_face.top) / 2});
    // A label or icon inside the button counts as the button, since it is often the frontmost
    // graphic at the centre.
    return top && (top == &a_button || IsBelow(*top, a_button));
}

std::string Describe(const Box& a_box) {
    std::ostringstream out;
    out << a_box.width() << " x " << a_box.height() << " at (" << a_box.left << ", " << a_box.bottom << ")";
    return out.str();
}

// Every screen and popup the navigation packages, opened by name over a guest with one child: each button
// that shows takes a finger and reaches into no other button's touch area.
TEST_F(TouchTargetsRoadTest, EveryButtonOfEveryPackagedScreenTakesAFingerAndSitsOnNoOther) {
    auto* nav = Navigation::current();
    ASSERT_NE(nav, nullptr);
    std::vector<std::string> names;
    // The name is what follows the last slash. For a path without one, rfind returns npos and
    // adding 1 wraps to 0, so the whole path is kept.
    for (const auto& ref : nav->ChildViews) names.push_back(ref.path.substr(ref.path.rfind('/') + 1));
    for (const auto& ref : nav->ChildPopups) names.push_back(ref.path.substr(ref.path.rfind('/') + 1));
    ASSERT_GE(names.size(), 90u);

    std::vector<bool> usedSmall(kSmallExemptions.size()), usedOverlap(kOverlapExemptions.size()),
        usedCovered(kCoveredExemptions.size());
    int buttons = 0;
    std::vector<std::string> closedThemselves;
    for (const std::string& name : names) {
        // The view on top beforehand is remembered so that the cleanup at the end of the round
        // knows where to stop. The new view is held by a Ref because it may close itself while
        // frames run, and the Ref then tests as empty.
        const engine::Ref<HView> under(nav->GetTopView());
        const engine::Ref<HView> view(name.rfind("Popup", 0) == 0 ? static_cast<HView*>(nav->PushPopup(name))
                                                                  : nav->PushView(name));
        ASSERT_TRUE(view) << "no " << name;
        // A view that closes itself also ends the wait; otherwise it would be reported as never
        // shown.
        ASSERT_TRUE(run.StepUntil([&] { return !view || view->IsCanvasInit(); })) << name << " never showed";
        if (!view) {  // a screen that needs what its caller gives closes itself when opened bare
            closedThemselves.push_back(name);
            continue;
        }
        engine::Object* root = &view->object();
        // The face is the drawn rectangle, touch adds the padding, and reached is touch cut by the
        // masks. Size is judged on touch, so a row half scrolled out is not called small; overlaps
        // are judged on reached, so hidden parts of rows do not collide.
        struct Target {
            std::string path;
            engine::Object* object;
            Box face;
            Box touch;
            Box reached;
        };
        std::vector<Target> targets;
        auto measure = [&] {
            std::vector<Target> now;
            for (engine::Button* b : root->GetComponentsInChildren<engine::Button>()) {
                if (!b->isActiveAndEnabled()) continue;  // hidden: nothing to touch
                const Box touch = TouchBoxOf(b->object());
                now.push_back({PathBelow(b->object(), *root), &b->object(), BoxOf(b->object()), touch,
                               ClippedBox(b->object(), touch)});
            }
            return now;
        };
        // Panels slide in: measured where they come to rest.
        auto same = [](const std::vector<Target>& a_x, const std::vector<Target>& a_y) {
            // The form of std::equal with both ends returns false for lists of different length,
            // so a button that appears or vanishes counts as movement too.
            return std::equal(a_x.begin(), a_x.end(), a_y.begin(), a_y.end(),
                              [](const Target& x, const Target& y) {
                                  return x.object == y.object && x.touch.left == y.touch.left &&
                                         x.touch.bottom == y.touch.bottom && x.touch.right == y.touch.right &&
                                         x.touch.top == y.touch.top;
                              });
        };
        targets = measure();
        // At rest: nothing moved over a stretch of frames (a slide may pause a frame between its steps).
        EXPECT_TRUE(run.StepUntil([&] {
            run.StepFrames(20);
            // Once the view has closed, root points to an object that is gone, so this test must
            // come before the next measurement.
            if (!view) return true;
            std::vector<Target> now = measure();
            const bool still = same(now, targets);
            // Each round is compared with the one before, not with the first, and the latest
            // measurement is the one that the checks below use.
            targets = std::move(now);
            return still;
        })) << name
            << " keeps moving";
        if (!view) {
            closedThemselves.push_back(name);
            continue;
        }
        buttons += static_cast<int>(targets.size());
        for (const Target& t : targets) {
            // Half a pixel of tolerance absorbs rounding in the layout: 131.6 passes and 131.4
            // fails. The shorter side decides.
            if (std::min(t.touch.width(), t.touch.height()) >= kTouch - 0.5f) continue;
            if (Find(kSmallExemptions, name, t.path, usedSmall)) continue;
            ADD_FAILURE() << name << ": " << t.path << " takes touches over " << Describe(t.touch)
                          << ", under the " << kTouch << " px of a finger";
        }
        // A padded margin helps only where nothing drawn later takes the touch first.
        for (const Target& t : targets) {
            const float midX = (t.face.left + t.face.right) / 2, midY = (t.face.bottom + t.face.top) / 2;
            // Each probe lies halfway between the drawn edge and the touch edge. For a face from
            // 100 to 176 with touches from 72 to 204, the left probe is at x = 86 and the right
            // one at x = 190, both at mid-height.
            const engine::Vec2 margins[] = {{midX, (t.touch.bottom + t.face.bottom) / 2},
                                            {midX, (t.touch.top + t.face.top) / 2},
                                            {(t.touch.left + t.face.left) / 2, midY},
                                            {(t.touch.right + t.face.right) / 2, midY}};
            for (const engine::Vec2& at : margins) {
                const bool inFace =
                    at.x > t.face.left && at.x < t.face.right && at.y > t.face.bottom && at.y < t.face.top;
                // A side without padding puts its probe exactly on the touch edge, and the strict
                // comparisons drop it. Probes that fall outside a mask are dropped here too.
                const bool reached = at.x > t.reached.left && at.x < t.reached.right &&
                                     at.y > t.reached.bottom && at.y < t.reached.top;
                if (inFace || !reached || !FaceHit(t.face, *t.object)) continue;
                const engine::Object* top = TopmostAt(at);
                if (top && (top == t.object || IsBelow(*top, *t.object))) continue;
                if (Find(kCoveredExemptions, name, t.path, usedCovered)) continue;
                ADD_FAILURE() << name << ": " << t.path << " is covered at (" << at.x << ", " << at.y
                              << ") by " << (top ? PathBelow(*top, *root) : "nothing");
            }
        }
        for (size_t i = 0; i < targets.size(); ++i)
            for (size_t j = i + 1; j < targets.size(); ++j) {
                const Target& a = targets[i];
                const Target& b = targets[j];
                // A button nested in another shares its area by construction, so such pairs are
                // not compared.
                if (IsBelow(*a.object, *b.object) || IsBelow(*b.object, *a.object)) continue;
                if (!a.reached.Overlaps(b.reached)) continue;
                // An exemption on either of the two excuses the pair. The second is looked up only
                // when the first finds none.
                if (Find(kOverlapExemptions, name, a.path, usedOverlap) ||
                    Find(kOverlapExemptions, name, b.path, usedOverlap))
                    continue;
                ADD_FAILURE() << name << ": " << a.path << " (drawn " << Describe(a.face) << ", touched "
                              << Describe(a.reached) << ") and " << b.path << " (drawn " << Describe(b.face)
                              << ", touched " << Describe(b.reached) << ") share touches";
            }
        nav->PopPopupAll();
        // Views opened on top of the remembered one are popped until it is back, so the next
        // screen starts from the same place. The limit of 10 keeps the loop from running on if
        // that view is no longer in the stack.
        for (int guard = 0; nav->GetTopView() && !(under == nav->GetTopView()) && guard < 10; ++guard)
            nav->PopView(nav->GetTopView());
        run.StepFrames(2);
    }
    // A floor on the total, counted before any exemption, keeps the test from passing because
    // screens opened without their buttons.
    EXPECT_GE(buttons, 400) << "the screens showed their buttons";
    // Screens that show one record or carry on a road close themselves without what their caller gives.
    const std::vector<std::string> needTheirCaller = {"ViewStart",
                                                      "ViewResult",
                                                      "ViewResult_QV",
                                                      "ViewHospitalInfo",
                                                      "ViewMaskInfo",
                                                      "ViewRespHospitalInfo",
                                                      "ViewPharmacyInfo",
                                                      "ViewReportShare",
                                                      "ViewVaccineInputReview",
                                                      "ViewVaccineInputReview2",
                                                      "ViewVaccineReviewDetail"};
    // The check goes one way only: a screen that closed itself must be in the list, but a listed
    // screen that stays open is measured like the others and is no failure.
    for (const std::string& name : closedThemselves)
        EXPECT_NE(std::find(needTheirCaller.begin(), needTheirCaller.end(), name), needTheirCaller.end())
            << name << " closed itself when opened by name";
    // A fixed layout leaves its exemption unmarked, and the entry then has to be deleted, so that
    // it cannot excuse a later small button at the same path. The two loops below hold the other
    // tables to the same rule.
    for (size_t i = 0; i < usedSmall.size(); ++i)
        EXPECT_TRUE(usedSmall[i]) << "no such small button any more: " << kSmallExemptions[i].screen << " "
                                  << kSmallExemptions[i].path;
    for (size_t i = 0; i < usedCovered.size(); ++i)
        EXPECT_TRUE(usedCovered[i]) << "no such covered margin any more: " << kCoveredExemptions[i].screen
                                    << " " << kCoveredExemptions[i].path;
    for (size_t i = 0; i < usedOverlap.size(); ++i)
        EXPECT_TRUE(usedOverlap[i]) << "no such overlap any more: " << kOverlapExemptions[i].screen << " "
                                    << kOverlapExemptions[i].path;
}

}  // namespace
