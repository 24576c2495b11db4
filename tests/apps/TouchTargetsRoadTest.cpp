// Parts a finger touches on the packaged screens, measured where the program lays them out (1080 x 1920):
// each is at least the 132 px of the shared close button, none sits on another, and the timeline's "+"
// leaves the last row free.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::PhoneProcess;
using vesko::test::TempDir;

namespace {

constexpr float kTouch = 132;

struct Box {
    float left, bottom, right, top;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    bool Overlaps(const Box& a_o) const {
        return left < a_o.right && a_o.left < right && bottom < a_o.top && a_o.bottom < top;
    }
};

Box BoxOf(const engine::Object& a_object) {
    engine::Canvas::ForceUpdateCanvases();
    engine::Vec3 c[4];
    engine::RectTransform::Of(a_object)->GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

// Where a touch reaches the button: its own rectangle and every graphic under it that takes touches.
void AddTouches(engine::Object& a_object, Box& a_box) {
    std::vector<const engine::Graphic*> graphics;
    for (const engine::Image* g : a_object.GetComponents<engine::Image>()) graphics.push_back(g);
    for (const engine::Text* g : a_object.GetComponents<engine::Text>()) graphics.push_back(g);
    for (const engine::Graphic* g : graphics) {
        if (!g->raycastTarget()) continue;
        const Box b = BoxOf(a_object);
        a_box = {std::min(a_box.left, b.left), std::min(a_box.bottom, b.bottom),
                 std::max(a_box.right, b.right), std::max(a_box.top, b.top)};
    }
    for (size_t i = 0; i < a_object.childCount(); ++i)
        if (engine::Object* child = a_object.GetChild(i); child->activeInHierarchy())
            AddTouches(*child, a_box);
}

Box TouchBoxOf(engine::Object& a_button) {
    Box box = BoxOf(a_button);
    AddTouches(a_button, box);
    return box;
}

class TouchTargetsRoadTest : public ::testing::Test {
protected:
    TouchTargetsRoadTest() : run(dir.Path() / "data") {}
    void SetUp() override {
        ASSERT_TRUE(test::StartLocalGuest(run));
        test::StoreAndSelectPersonOne(
            {R"({"_id":"1","name":"Ari","birthday":"2024-05-10 00:00:00",)"
             R"("weight":"12","is_delete":"0","last_update_de":"2026-01-01 00:00:00"})"});
    }
    engine::Object* Open(const std::string& a_strName, HParams a_params = HParams()) {
        Navigation* nav = Navigation::current();
        HView* view = a_strName.rfind("Popup", 0) == 0
                          ? static_cast<HView*>(nav->PushPopup(a_strName, std::move(a_params)))
                          : nav->PushView(a_strName, std::move(a_params));
        run.StepFrames(10);
        if (!view) ADD_FAILURE() << "no " << a_strName;
        return view ? &view->object() : nullptr;
    }
    static engine::Object* At(engine::Object* a_root, const char* a_szPath) {
        engine::Object* o = a_root ? a_root->Find(a_szPath) : nullptr;
        if (!o) ADD_FAILURE() << "no " << a_szPath;
        return o;
    }
    static void ExpectFingerSized(engine::Object* a_root, const char* a_szPath) {
        engine::Object* button = At(a_root, a_szPath);
        if (!button) return;
        const Box touch = TouchBoxOf(*button);
        EXPECT_GE(touch.width(), kTouch) << a_szPath;
        EXPECT_GE(touch.height(), kTouch) << a_szPath;
    }

    TempDir dir;
    PhoneProcess run;
};

TEST_F(TouchTargetsRoadTest, SmallButtonsTakeAFingerWithoutLookingBigger) {
    engine::Object* main = &Navigation::current()->GetTopView()->object();
    ExpectFingerSized(main, "Canvas/Body/InputBoxDefault/CardReducer/BtnReducerInfo");
    EXPECT_FLOAT_EQ(BoxOf(*At(main, "Canvas/Body/InputBoxDefault/CardReducer/BtnReducerInfo/Face")).width(),
                    76)
        << "the drawn mark keeps its size";

    engine::Object* login = Open("ViewLogin");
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
        for (const char* face : {"On", "Off"}) {
            engine::Object* f = chip->FindChild(face);
            if (!f || !f->activeInHierarchy()) continue;
            const Box touch = TouchBoxOf(*f);
            EXPECT_GE(touch.height(), kTouch) << chip->name();
            EXPECT_GE(touch.width(), kTouch) << chip->name();
            chips.emplace_back(chip->name(), touch);
        }
    }
    ASSERT_GE(chips.size(), 10u);
    for (size_t i = 0; i < chips.size(); ++i)
        for (size_t j = i + 1; j < chips.size(); ++j)
            EXPECT_FALSE(chips[i].second.Overlaps(chips[j].second))
                << chips[i].first << " and " << chips[j].first;
    const Box list = BoxOf(*At(timeline, "Canvas/Root/List"));
    for (const auto& [name, touch] : chips) EXPECT_GE(touch.bottom, list.top) << name << " over the list";

    // Scrolled to its end the list's last row ends above the "+": the content leaves that much room.
    const Box add = BoxOf(*At(timeline, "Canvas/Root/BtnMenu"));
    auto* layout = At(timeline, "Canvas/Root/List/Content")->GetComponent<engine::VerticalLayoutGroup>();
    ASSERT_NE(layout, nullptr);
    EXPECT_GE(static_cast<float>(layout->padding().bottom), add.top - list.bottom);
}

TEST_F(TouchTargetsRoadTest, TheTabletPickersCloseButtonSitsOnNoChoice) {
    for (const char* popup : {"PopupSelectTablet", "PopupSelectTablet2"}) {
        for (const char* message : {"", "Half a tablet for under 20 kg."}) {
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
                EXPECT_FALSE(closeBox.Overlaps(BoxOf(*o))) << other;
            }
            if (HPopup* top = root ? root->GetComponent<HPopup>() : nullptr)
                Navigation::current()->PopPopup(top);
            run.StepFrames(5);
        }
    }
}

}  // namespace
