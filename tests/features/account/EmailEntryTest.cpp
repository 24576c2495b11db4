// The e-mail entry of the account forms: the domain list, the picker through the real navigation and the
// typed domain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/account/EmailEntry.h"
#include "features/account/ViewFindID.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/popups/PopupInputText.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "tests/features/account/AccountWorld.h"

using namespace vesko;
using test::AccountWorld;

namespace {

// Holds a picker item by value, so that whole lists compare with == and a later change to the
// picker's shared items does not reach a list copied earlier.
struct Item {
    int index;
    std::string label;
    bool check;
    bool operator==(const Item&) const = default;
};

std::vector<Item> Items(const PopupPicker::ItemList& a_items) {
    std::vector<Item> out;
    for (const auto& item : a_items) out.push_back({item->Index, item->Label, item->Check});
    return out;
}

TEST(EmailEntryTest, TheListTextGivesOneItemPerPieceAndTheTypedEntryLast) {
    struct Row {
        const char* what;
        const char* list;
        const char* current;
        std::vector<Item> items;
    };
    // Indexes count the kept pieces, not the commas: "a.com,,b.net," gives 0 and 1, and the typed
    // entry follows with 2. The check mark needs the same letter case, and a current text outside
    // the list checks nothing.
    const Row rows[] = {
        {"the current domain checked",
         "a.com,b.net",
         "b.net",
         {{0, "a.com", false}, {1, "b.net", true}, {2, "type", false}}},
        {"an exact match only",
         "a.com,b.net",
         "B.net",
         {{0, "a.com", false}, {1, "b.net", false}, {2, "type", false}}},
        {"nothing chosen yet", "a.com", "<Select>", {{0, "a.com", false}, {1, "type", false}}},
        {"commas only", ",,,", "", {{0, "type", false}}},
        {"an empty list", "", "", {{0, "type", false}}},
        {"an empty piece between",
         "a.com,,b.net,",
         "",
         {{0, "a.com", false}, {1, "b.net", false}, {2, "type", false}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Items(EmailEntry::BuildItems(row.list, row.current, "type")), row.items) << row.what;
}

// The find-ID screen holds the plainest entry.
struct PickerWorld {
    // Has to stay declared before screen, whose initializer already uses it to open the view.
    AccountWorld w;
    ViewFindID* screen = w.Open<ViewFindID>("ViewFindID");

    PopupPicker* Picker() {
        HPopup* top = w.nav().GetCurPopup();
        return top ? top->object().GetComponent<PopupPicker>() : nullptr;
    }
    // Goes through the real button, then gives the picker some frames to lay out its rows. A
    // failed ASSERT ends only this helper, which is why Pick looks for the picker again.
    void OpenPicker() {
        ASSERT_NE(screen, nullptr);
        screen->Buttons["BtnEmailCompany"]->onClick().Invoke();
        ASSERT_TRUE(w.world.StepUntil([&] { return Picker() != nullptr; }));
        w.world.StepFrames(5);
    }
    // Taps the row of the item and answers Done or Cancel.
    void Pick(size_t a_nIndex, bool a_bDone = true) {
        PopupPicker* picker = Picker();
        ASSERT_NE(picker, nullptr);
        ASSERT_LT(a_nIndex, picker->Scroll->ItemList().size());
        picker->Scroll->ItemList()[a_nIndex]
            ->object()
            .FindChild("Button")
            ->GetComponent<engine::Button>()
            ->Press();
        w.world.StepFrames(2);
        picker->Buttons[a_bDone ? "BtnDone" : "BtnCancel"]->Press();
        // Only one frame is stepped, so the picker may still be closing on return. The typed-entry
        // test relies on this to see that the input popup does not open too early.
        w.world.StepFrames(1);
    }
    PopupInputText* InputPopup() {
        HPopup* top = w.nav().GetCurPopup();
        return top ? top->object().GetComponent<PopupInputText>() : nullptr;
    }
};

TEST(EmailEntryTest, APickedDomainFillsTheButtonAndTheListIsBuiltOnce) {
    PickerWorld p;
    ASSERT_NE(p.screen, nullptr);
    // Before a choice the button shows the prompt text, which is not a domain.
    EXPECT_EQ(AccountWorld::Domain(*p.screen), Language::GetString("email_domain_choose"));
    p.OpenPicker();
    PopupPicker* picker = p.Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->SelectCount(), 1);
    HPopup* popup = p.w.nav().GetCurPopup();
    EXPECT_EQ(popup->Params.GetInt("ColumnCount"), 2);
    EXPECT_EQ(popup->Params.GetString("Title"), Language::GetString("txt_select"));
    EXPECT_FALSE(popup->Params.GetBool("UseSearch"));
    // Copied by value before the first choice, so the labels can be compared later on.
    const auto built = Items(p.screen->email().items());
    ASSERT_GE(built.size(), 2u);
    EXPECT_EQ(built.back().label, Language::GetString("direct_input"));
    EXPECT_EQ(built[0].label, "gmail.com");
    p.Pick(1);
    EXPECT_EQ(AccountWorld::Domain(*p.screen), built[1].label);
    EXPECT_EQ(p.w.world.TopPopup(), "") << "no typed entry for a listed domain";

    // Keeps the item itself, not a copy. Finding the same pointer after the second opening proves
    // that the list was reused and not built again with equal contents.
    const PopupPicker::ItemPtr first = p.screen->email().items()[0];
    p.OpenPicker();
    EXPECT_EQ(p.screen->email().items()[0], first) << "the same list";
    EXPECT_TRUE(p.screen->email().items()[1]->Check) << "the earlier choice";
    // Row 0 is tapped and then cancelled, so a tap alone must not change the chosen domain; it
    // takes effect with Done.
    p.Pick(0, false);
    EXPECT_EQ(AccountWorld::Domain(*p.screen), built[1].label) << "cancel changes nothing";
}

TEST(EmailEntryTest, TheTypedEntryOpensAfterThePickerAndItsTextIsTheDomainAsTyped) {
    struct Row {
        const char* what;
        const char* typed;
        bool ok;
        const char* domain;  // none: unchanged
    };
    // The text is taken exactly as typed: blanks at both ends stay and an empty text empties the
    // domain. Cancel is the row that keeps the earlier one.
    const Row rows[] = {
        {"a domain", "clinic.example.org", true, "clinic.example.org"},
        {"blanks kept", " my mail.kr ", true, " my mail.kr "},
        {"empty", "", true, ""},
        {"cancel", "other.net", false, nullptr},
    };
    PickerWorld p;
    ASSERT_NE(p.screen, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each round starts from the same known domain, so an unchanged result cannot be confused
        // with what the previous row left behind.
        AccountWorld::SetDomain(*p.screen, "before.com");
        p.OpenPicker();
        // The typed entry is the last item whatever the domain list holds, so its index is taken
        // from the size.
        const size_t last = p.screen->email().items().size() - 1;
        p.Pick(last);
        EXPECT_EQ(p.InputPopup(), nullptr) << "not while the picker closes";
        // The input popup opens once the picker has gone, some frames after Done, and therefore
        // has to be waited for.
        ASSERT_TRUE(p.w.world.StepUntil([&] { return p.InputPopup() != nullptr; }));
        p.w.world.StepFrames(3);
        PopupInputText* input = p.InputPopup();
        ASSERT_FALSE(input->m_inputFields.empty());
        ASSERT_NE(input->m_inputFields[0].Get(), nullptr);
        input->m_inputFields[0]->SetText(row.typed);
        if (row.ok)
            input->OnBtnOK();
        else
            input->OnBtnCancel();
        p.w.world.StepFrames(3);
        EXPECT_EQ(AccountWorld::Domain(*p.screen), row.domain ? row.domain : "before.com");
        // The part before the @ was never filled in, so the address is just "@" and the domain,
        // for example "@clinic.example.org".
        EXPECT_EQ(p.screen->email().Address(), std::string("@") + (row.domain ? row.domain : "before.com"));
    }
}

}  // namespace
