#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/AppData.h"
#include "app/core/DBFever.h"
#include "features/account/ViewAddBaby.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

class ViewAddBabyTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        world.SeedSetting("AppData.OptionData", R"({"UnitTemp":"0","UnitWeight":"1"})");
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(
            world.StepUntil([&] { return world.TopView() == "ViewMain" && world.TopPopup().empty(); }));
    }
    ViewAddBaby* Open() {
        HParams params;
        params.SetString("Mode", "Add").SetCallback<HParams>("Callback", [this](HParams a_p) {
            answers.push_back(a_p);
        });
        Navigation::current()->PushView("ViewAddBaby", std::move(params));
        world.StepFrames(3);
        return ViewAddBaby::current();
    }
    static void Type(ViewAddBaby& a_view, const char* a_szField, const std::string& a_strText) {
        HDicMark* mark = a_view.DicMarks[a_szField];
        auto* field = mark ? mark->object().GetComponent<engine::NativeKeyboardField>() : nullptr;
        ASSERT_NE(field, nullptr);
        field->SetText(a_strText);
        field->onEndEdit().Invoke(a_strText);
    }
    std::string Alert() const {
        HPopup* popup = Navigation::current()->GetCurPopup();
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }
    static HKeyValueData Children() { return AppData::current().dbFever->GetBabyItems(); }

    test::AppWorld world;
    std::vector<HParams> answers;
};

TEST_F(ViewAddBabyTest, ASavedChildIsALocalChildOfTheUserAndSelected) {
    ViewAddBaby* view = Open();
    ASSERT_NE(view, nullptr);
    Type(*view, "InputFieldName", "Dana's");
    Type(*view, "InputFieldWeight", "22");
    view->ApplyBirthday(DateTime(2025, 3, 4, 15, 0));
    view->DicMarks["ToggleButtonSelGender"]->object().GetComponent<ToggleButtonSelector>()->Select(1);
    const engine::Ref<ViewAddBaby> ref(view);
    view->OnBtnSave();
    view->OnBtnSave();  // a second tap while the first save runs
    ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); }));
    HKeyValueData children = Children();
    ASSERT_EQ(children.Count(), 1) << "saved once";
    const HKeyValueDataNode::Ptr child = children[0];
    const int64_t id = HString::ToAtoi((*child)["_id"].Value());
    EXPECT_LT(id, 0) << "a local id";
    EXPECT_EQ((*child)["name"].Value(), "Dana's");
    EXPECT_EQ((*child)["user_sn"].Value(), "12");
    EXPECT_EQ((*child)["birthday"].Value(), "2025-03-04 00:00:00");
    EXPECT_EQ((*child)["gender"].Value(), std::to_string(ViewAddBaby::kGenderGirl));
    EXPECT_NEAR(HString::ToAtof((*child)["weight"].Value()), 9.98f, 0.01f) << "22 lb in kg";
    EXPECT_EQ(AppData::current().DataCache.SelBabyID(), id);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].GetBool("UPDATED"));
}

TEST_F(ViewAddBabyTest, ANamelessChildAndABirthdayAfterTodayAreRefused) {
    ViewAddBaby* view = Open();
    ASSERT_NE(view, nullptr);
    const DateTime today = view->birthday();
    view->ApplyBirthday(HTime::Now().AddDays(2));
    world.StepFrames(3);
    EXPECT_EQ(Alert(), Language::GetString("over_time"));
    EXPECT_EQ(view->birthday(), today);
    Navigation::current()->GetCurPopup()->object().GetComponent<PopupAlert>()->OnBtnOK();
    world.StepFrames(3);

    view->OnBtnSave();
    world.StepFrames(3);
    EXPECT_EQ(Alert(), Language::GetString("add_baby_no_name"));
    world.StepFrames(20);
    EXPECT_EQ(Children().Count(), 0);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(ViewAddBaby::current(), view) << "still open";
}

}  // namespace
