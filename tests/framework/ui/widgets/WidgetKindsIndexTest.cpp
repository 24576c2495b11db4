/*
 * Builds the widgets/Form fixture and checks that HDicObject finds its widgets, by name through
 * dictionaries and by kind through accessors. Each result is compared with the component reached
 * by path from the root. The dictionaries are filled by their Init calls, which therefore come
 * before the lookups. The last test leaves the index mostly aside and operates the form, to see
 * that the template's own references and button calls work.
 */
#include <gtest/gtest.h>

#include "framework/ui/widgets/Gauge.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicObject.h"
#include "framework/ui/widgets/HInputFieldExt.h"
#include "framework/ui/widgets/HSelector.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "framework/ui/widgets/InlineMessage.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/WidgetScene.h"

using namespace vesko::test::ui;
using vesko::HDicObject;

namespace {

// The order matters: root is built under holder, and dic is read from root. If no root comes back,
// dic stays null, which is why each test asserts it before going on.
struct FormScreen {
    Object* holder = Object::Create("Holder");
    Object* root = BuildFixture("widgets/Form", holder);
    HDicObject* dic = root ? root->GetComponentExact<HDicObject>() : nullptr;
};

}  // namespace

TEST(WidgetKindsIndexTest, TogglesAndExtendedFieldsAreIndexedByName) {
    ScreenWorld w;
    FormScreen s;
    ASSERT_TRUE(s.dic);
    s.dic->InitToggleButtons();
    s.dic->InitInputFields();
    // A widget can be looked up by its own name or by its parent's name, a dot and its own name,
    // as the next check does with "Tabs.TabB".
    EXPECT_EQ(s.dic->ToggleButtons["TabA"], s.root->Find("Tabs/TabA")->GetComponent<vesko::ToggleButton>());
    EXPECT_EQ(s.dic->ToggleButtons["Tabs.TabB"],
              s.root->Find("Tabs/TabB")->GetComponent<vesko::ToggleButton>());
    EXPECT_EQ(s.dic->ToggleButtons.Count(), 4u);
    EXPECT_EQ(s.dic->InputFieldsExt["Name"], s.root->Find("Name")->GetComponent<vesko::HInputFieldExt>());
    // The parent here is the built root, whose name ends in (Clone). Both keys have to lead to the
    // same component.
    EXPECT_EQ(s.dic->InputFieldsExt["Form(Clone).Name"], s.dic->InputFieldsExt["Name"]);
    EXPECT_FALSE(s.dic->InputFieldsExt.ContainsKey("Mail")) << "a field without the extension";
    EXPECT_TRUE(s.dic->InputFields.ContainsKey("Mail"));
}

TEST(WidgetKindsIndexTest, CachedAccessorsFindTheNewKinds) {
    ScreenWorld w;
    FormScreen s;
    ASSERT_TRUE(s.dic);
    EXPECT_EQ(s.dic->toggleButtonSelector(),
              s.root->Find("Tabs")->GetComponent<vesko::ToggleButtonSelector>());
    // The form has more than one toggle; the accessor gives TabA.
    EXPECT_EQ(s.dic->toggleButton(), s.root->Find("Tabs/TabA")->GetComponent<vesko::ToggleButton>());
    EXPECT_EQ(s.dic->hInputFieldExt(), s.root->Find("Name")->GetComponent<vesko::HInputFieldExt>());
    EXPECT_EQ(s.dic->inlineMessage(), s.root->Find("NameError")->GetComponent<vesko::InlineMessage>());
    EXPECT_EQ(s.dic->hColorSelector(),
              s.root->Find("NameError/Label")->GetComponent<vesko::HColorSelector>());
    EXPECT_EQ(s.dic->gauge(), s.root->Find("Bar")->GetComponent<vesko::Gauge>());
    EXPECT_EQ(s.dic->hSelector(), s.root->Find("Panels")->GetComponent<vesko::HSelector>());
    EXPECT_EQ(s.dic->hSpriteSelector(), nullptr);
    // Added after a first lookup that found nothing. The accessor has to search again, so an empty
    // result must not be cached.
    auto* sprites = s.root->Find("Bar")->AddComponent<vesko::HSpriteSelector>();
    EXPECT_EQ(s.dic->hSpriteSelector(), sprites) << "none is not remembered";
}

TEST(WidgetKindsIndexTest, TheTemplatesWiringWorks) {
    ScreenWorld w;
    FormScreen s;
    ASSERT_TRUE(s.dic);
    // The selector applies its starting choice when it starts, so TabB is on only after a frame.
    w.StepFrame();
    auto* tabA = s.root->Find("Tabs/TabA")->GetComponent<vesko::ToggleButton>();
    auto* tabB = s.root->Find("Tabs/TabB")->GetComponent<vesko::ToggleButton>();
    auto* tabs = s.root->Find("Tabs")->GetComponent<vesko::ToggleButtonSelector>();
    EXPECT_TRUE(tabB->On());
    EXPECT_FALSE(tabA->On());
    // Pressing the off face runs the call stored in the template. The selector then turns TabB
    // off, and TabA is index 0.
    s.root->Find("Tabs/TabA/Off")->GetComponent<Button>()->Press();
    EXPECT_TRUE(tabA->On());
    EXPECT_FALSE(tabB->On());
    EXPECT_EQ(tabs->SelectedIndex(), 0);

    auto* message = s.dic->inlineMessage();
    EXPECT_FALSE(message->object().activeSelf());
    // Index 1 picks the second colour of the label's selector, which is green in this form.
    message->Show("Required", 1);
    EXPECT_EQ(s.root->Find("NameError/Label")->GetComponent<Text>()->color(), (Color{0, 1, 0, 1}));

    s.dic->gauge()->SetFillAmount(0.25f);
    EXPECT_FLOAT_EQ(s.root->Find("Bar")->GetComponent<Image>()->fillAmount(), 0.25f);
    EXPECT_TRUE(s.root->Find("Panels/Empty")->activeSelf());
    EXPECT_FALSE(s.root->Find("Panels/List")->activeSelf());
    // The extension gives its field this line type when it is set to move the focus on, so the
    // template's setting has taken effect.
    EXPECT_EQ(s.root->Find("Name")->GetComponent<InputField>()->lineType(),
              InputField::LineType::MultiLineNewline);
}
