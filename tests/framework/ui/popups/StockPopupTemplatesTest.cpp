/*
 * Opens popups through the packaged navigation and checks what their templates hold and where
 * their parts land on the screen. The first test walks a table of cases, each with its own push
 * call and the names and paths to look for; one loop then applies the same checks to them all. The
 * second test measures the boxes of two pickers instead of looking names up. Both follow the same
 * order: push on a new world, call Open, and only then ask Top for the popup and inspect it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/navigation/HNavigation.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/pickers/PopupSimplePicker2.h"
#include "framework/ui/popups/PopupInputText.h"
#include "framework/ui/popups/PopupSelect.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/PackagedNavWorld.h"

using namespace vesko::test::ui;
using vesko::HDicObject;
using vesko::HPopup;
using vesko::Navigation;

namespace {

using SPItem = vesko::PopupSimplePicker::PopupPickerItem;
using SP2Item = vesko::PopupSimplePicker2::PopupPickerItem;

// The entries are the numbers from 0 up to a_nCount - 1 as text, so Column(10, "C") gives "0" to
// "9" with the unit "C". A count of 0 leaves the list empty.
std::shared_ptr<vesko::PopupScrollPicker::ColumnItem> Column(int a_nCount, const std::string& a_strUnit) {
    auto column = std::make_shared<vesko::PopupScrollPicker::ColumnItem>();
    for (int i = 0; i < a_nCount; ++i) column->ListItems.push_back(std::to_string(i));
    column->UnitString = a_strUnit;
    return column;
}

// Each call builds new item objects, "Item 0" to "Item 2" with the keys 0 to 2, so no two cases
// hold the same shared items.
vesko::PopupPicker::ItemList PickerItems() {
    vesko::PopupPicker::ItemList items;
    for (int i = 0; i < 3; ++i)
        items.push_back(
            std::make_shared<vesko::PopupPicker::PopupPickerItem>(i, "Item " + std::to_string(i), false));
    return items;
}

}  // namespace

// Every stock call, through the packaged navigation: the popup is its template with its script, the widget
// index finds the named children its script reads, and each part a user touches is the topmost thing at its
// centre.
TEST(StockPopupTemplatesTest, EachStockPopupShowsItsNamedChildrenWithinReach) {
    // One row of the table. The push is a std::function so that lambdas with and without captures
    // fit the same array. An empty list of names skips its check, as in the select case, which
    // relies on its touched paths alone.
    struct Case {
        const char* what;
        std::function<bool(Navigation&)> push;
        std::string templateName;
        std::vector<std::string> markers, texts, buttons;
        // Paths below the popup that a finger must reach, beyond the named buttons.
        std::vector<std::string> touched;
    };
    // The text inputs hold a row for the largest count the popup shows.
    auto rowsOf = [](HPopup& a_popup) {
        // The -1 for a popup without the script can't equal a row count, so the comparison in the
        // loop fails with a readable value instead of reading through null.
        auto* input = a_popup.GetComponent<vesko::PopupInputText>();
        return input ? static_cast<int>(input->InputGroups.size()) : -1;
    };
    // The answers do nothing, because the cases only open the popups and never press a button.
    auto noInput = [](vesko::PopupInputText::ResultCode, std::vector<std::string>, const vesko::HParams&) {};
    const std::vector<std::string> inputMarkers = {"CheckArea", "CheckMessage", "CheckBtn"};
    const std::vector<std::string> inputTexts = {"TextTitle", "TextMessage", "TextOK", "TextCancel"};
    const std::vector<std::string> pickerMarkers = {"LayoutRoot", "InputSearch"};
    const std::vector<std::string> pickerButtons = {"BtnSearch", "BtnClose", "BtnCancel", "BtnDone"};
    auto noPick = [](vesko::PopupPicker::ResultCode, const vesko::PopupPicker::ItemList&,
                     const vesko::HParams&) {};
    // The lambdas that capture do so by reference and use the callbacks declared above, so the
    // table must be run within this function. The shared name lists are copied into each row.
    const Case cases[] = {
        {"text input with check box",
         [&](Navigation& n) {
             // Two fields are asked for here, and both rows are then listed as touched; the next
             // case asks for one and lists only the first.
             return n.PushPopupInputTextNCheck(noInput, "T", "M", "Remember", false, 2, {"a", "b"});
         },
         "PopupInputText",
         inputMarkers,
         inputTexts,
         {"BtnOK", "BtnCancel"},
         {"Canvas/Body/Layout/Inputs/InputRow1/Field", "Canvas/Body/Layout/Inputs/InputRow2/Field"}},
        {"second text input",
         [&](Navigation& n) { return n.PushPopupInputText2(noInput, "T", "M", 1, {"a"}); },
         "PopupInputText2",
         inputMarkers,
         inputTexts,
         {"BtnOK", "BtnCancel"},
         {"Canvas/Body/Layout/Inputs/InputRow1/Field"}},
        {"simple picker",
         [](Navigation& n) {
             // The generic parameters accept whatever types the picker hands to its callback, so
             // the result and item types need not be spelled out.
             return n.PushPopupSimplePicker([](auto, auto, const auto&) {}, {SPItem(1, "A"), SPItem(2, "B")},
                                            "T", "C");
         },
         "PopupSimplePicker",
         {"TextTitle", "TextContents", "LayoutList"},
         {},
         {"BtnClose"},
         {"Canvas/Body/Layout/LayoutList/PickerRow(Clone)"}},
        {"horizontal simple picker",
         [](Navigation& n) {
             return n.PushPopupSimplePickerH([](auto, auto, const auto&) {}, {SPItem(1, "A"), SPItem(2, "B")},
                                             "T", "C");
         },
         "PopupSimplePickerH",
         {"TextTitle", "TextContents", "LayoutList"},
         {},
         {"BtnClose"},
         {"Canvas/Body/Layout/LayoutList/PickerRow(Clone)"}},
        {"radio picker",
         [](Navigation& n) {
             return n.PushPopupSimplePicker2([](auto, auto, const auto&) {},
                                             {SP2Item(1, "A"), SP2Item(2, "B")}, "T", "C");
         },
         "PopupSimplePicker2",
         {"TextTitle", "TextContents", "LayoutList"},
         {},
         {"BtnClose", "BtnOK"},
         {"Canvas/Body/Layout/LayoutList/PickerRow(Clone)"}},
        {"select",
         [](Navigation& n) { return n.PushPopupSelect(1, [](int, const vesko::HParams&) {}); },
         "PopupSelect",
         {},
         {},
         {},
         {"Canvas/Body/Layout/Groups/Group1/Btn0", "Canvas/Body/Layout/Groups/Group1/Btn2",
          "Canvas/Body/Layout/BtnClose"}},
        {"wheel picker",
         [](Navigation& n) {
             // Two wheels of ten entries each, "0" to "9", the first with the unit "." and the
             // second with "C".
             return n.PushPopupScrollPicker({Column(10, "."), Column(10, "C")},
                                            [](auto, const auto&, const auto&) {});
         },
         "PopupScrollPicker",
         {"ColumnLayout", "Picker", "InputFieldCustom"},
         {"TextOK", "TextCancel"},
         {"BtnOK", "BtnCancel"},
         {"Canvas/Body/Layout/Picker/ColumnLayout/ColumnItem(Clone)/Wheel",
          "Canvas/Body/Layout/InputFieldCustom"}},
        {"list picker",
         [&](Navigation& n) { return n.PushPopupPicker(noPick, PickerItems(), 1, "Select", true); },
         "PopupPicker",
         pickerMarkers,
         {"TextTitle"},
         pickerButtons,
         {"Canvas/Body/LayoutRoot/Search/InputSearch"}},
        {"full-screen list picker",
         [&](Navigation& n) { return n.PushPopupPickerFull(noPick, PickerItems(), 2, "Select", true); },
         "PopupPickerFull",
         pickerMarkers,
         {"TextTitle"},
         pickerButtons,
         {"Canvas/Body/LayoutRoot/Search/InputSearch"}},
        {"grid list picker",
         [&](Navigation& n) { return n.PushPopupPicker2(noPick, PickerItems(), 1, "Select", true, 2); },
         "PopupPicker2",
         pickerMarkers,
         {"TextTitle"},
         pickerButtons,
         {"Canvas/Body/LayoutRoot/Search/InputSearch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A world per case, so that Top can't return a popup left over from the case before. A
        // failed ASSERT ends the whole test, including the cases still to come, while a failed
        // EXPECT lets the remaining checks run.
        PackagedNavWorld w;
        ASSERT_TRUE(w.nav);
        ASSERT_TRUE(c.push(*w.nav));
        w.Open();
        HPopup* popup = w.Top();
        ASSERT_TRUE(popup);
        // The clone keeps its template's name, which tells variants apart: the grid case must give
        // "PopupPicker2(Clone)", not "PopupPicker(Clone)".
        EXPECT_EQ(popup->object().name(), c.templateName + "(Clone)");
        auto* script = popup->GetComponent<HDicObject>();
        ASSERT_TRUE(script) << "the popup's script sits beside its container";
        // Markers and texts need only be found in the index; buttons must also be reachable, since
        // a user presses them.
        for (const std::string& name : c.markers) EXPECT_TRUE(script->DicMarks[name]) << "marker " << name;
        for (const std::string& name : c.texts) EXPECT_TRUE(script->Texts[name]) << "text " << name;
        for (const std::string& name : c.buttons) {
            Button* button = script->Buttons[name];
            ASSERT_TRUE(button) << "button " << name;
            EXPECT_TRUE(w.Reachable(button->object())) << "button " << name << " is covered or hidden";
        }
        // The prefix matches both PopupInputText and PopupInputText2. Each must hold the maximum
        // number of rows, even when the case asked for one field.
        if (c.templateName.starts_with("PopupInputText")) {
            EXPECT_EQ(rowsOf(*popup), vesko::PopupInputText::kMaxRows);
        }
        for (const std::string& path : c.touched) {
            Object* o = popup->object().Find(path);
            ASSERT_TRUE(o) << path;
            EXPECT_TRUE(w.Reachable(*o)) << path << " is covered or hidden";
        }
    }
}

// Sizes a user sees: the full-screen picker's button row keeps its own height and leaves the rest to the
// list, and the label of a radio row starts right of its mark on both faces.
TEST(StockPopupTemplatesTest, PartsOfAPopupKeepTheirPlaces) {
    {
        // Each block has its own trace and world, both gone before the next block starts.
        SCOPED_TRACE("full-screen list picker");
        PackagedNavWorld w;
        ASSERT_TRUE(w.nav->PushPopupPickerFull([](auto, const auto&, const auto&) {}, PickerItems()));
        w.Open();
        Object* root = w.Top()->object().Find("Canvas/Body/LayoutRoot");
        ASSERT_TRUE(root);
        const ScreenBox header = ScreenBoxOf(*root->FindChild("Header"));
        const ScreenBox list = ScreenBoxOf(*root->FindChild("List"));
        const ScreenBox buttons = ScreenBoxOf(*root->FindChild("Buttons"));
        EXPECT_FLOAT_EQ(buttons.top - buttons.bottom, 200) << "the row's own height";
        EXPECT_FLOAT_EQ(buttons.bottom, 0) << "at the foot of the screen";
        // 1920 less 160 and 200 leaves 1560 for the list. Heights are top minus bottom because y
        // grows upwards from the foot of the screen.
        EXPECT_FLOAT_EQ(list.top - list.bottom, 1920 - 160 - 200) << "the list takes what is left";
        EXPECT_FLOAT_EQ(header.top, 1920);
    }
    {
        SCOPED_TRACE("radio picker");
        PackagedNavWorld w;
        // A single item makes a single row, so the path below can mean no other.
        ASSERT_TRUE(w.nav->PushPopupSimplePicker2([](auto, auto, const auto&) {}, {SP2Item(1, "Good")}));
        w.Open();
        Object* row = w.Top()->object().Find("Canvas/Body/Layout/LayoutList/PickerRow(Clone)");
        ASSERT_TRUE(row);
        auto* toggle = row->GetComponent<vesko::ToggleButton>();
        for (const bool on : {false, true}) {
            // No frame is stepped after the switch, so the chosen face must be active at once.
            // Each face has its own Dot and Label, which is why both states are measured.
            toggle->SetOn(on);
            Object* face = row->FindChild(on ? "On" : "Off");
            ASSERT_TRUE(face && face->activeInHierarchy()) << on;
            const ScreenBox dot = ScreenBoxOf(*face->FindChild("Dot"));
            const ScreenBox label = ScreenBoxOf(*face->FindChild("Label"));
            // Touching edges pass; only an overlap fails. The check after it keeps the label from
            // running past the right edge of its face.
            EXPECT_GE(label.left, dot.right) << (on ? "on" : "off") << " face: the mark covers the label";
            EXPECT_LE(label.right, ScreenBoxOf(*face).right);
        }
    }
}
