// The patch popup opened before any reading, in `vesko` from a fresh folder: what it says in each language,
// and where its texts wrap.
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <vector>

#include "features/fever/PopupFeverNFC.h"
#include "framework/core/data/HParams.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// The drawn lines of a text, as laid out in its rectangle.
std::vector<std::string> DrawnLines(const engine::Text& a_text) {
    std::vector<std::string> lines;
    // The shared pointer keeps the layout alive while its text and Pango lines are read below.
    const std::shared_ptr<const engine::TextLayout> layout = a_text.DrawLayout();
    // Without a layout the list is empty, which the test reports as a failure instead of passing
    // unseen.
    if (!layout) return lines;
    const std::string& shown = layout->text();
    PangoLayout* pango = layout->pangoLayout();
    for (int i = 0; i < pango_layout_get_line_count(pango); ++i) {
        // The line belongs to the layout and is not freed here.
        const PangoLayoutLine* line = pango_layout_get_line_readonly(pango, i);
        // Pango gives start and length in bytes, which fits `substr` on the UTF-8 text; a Korean
        // syllable takes three of them.
        lines.push_back(
            shown.substr(static_cast<size_t>(line->start_index), static_cast<size_t>(line->length)));
    }
    return lines;
}

// A line of one word group: no space, plain or non-breaking, inside it.
bool OneWordGroup(const std::string& a_strLine) {
    // Outer spaces are left out, so a space kept at the wrap does not count as a second word.
    const size_t first = a_strLine.find_first_not_of(' ');
    const size_t last = a_strLine.find_last_not_of(' ');
    // An empty line or one of spaces only has no word group; returning here also keeps `npos` out
    // of the `substr` below.
    if (first == std::string::npos) return false;
    const std::string inner = a_strLine.substr(first, last - first + 1);
    // "\xC2\xA0" is the no-break space in UTF-8. "주세요." gives true, while two words joined by
    // either space give false.
    return inner.find(' ') == std::string::npos && inner.find("\xC2\xA0") == std::string::npos;
}

TEST(PatchPopupRoadTest, BeforeAReadingItSaysWhatItWaitsForAndNoLineEndsOnALoneWordGroup) {
    test::AppWorld world;
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return !world.TopView().empty(); }));
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language == 0 ? "Korean" : "English");
        // Set before the popup is pushed, so that it opens in this language.
        Language::SetLANGUAGE_TYPE(language);
        Navigation::current()->PushPopup("PopupFeverNFC", HParams(), true);
        ASSERT_TRUE(world.StepUntil([] { return PopupFeverNFC::current() != nullptr; }));
        PopupFeverNFC& popup = *PopupFeverNFC::current();
        // Gives null for a missing path as well as for an object without a Text, and the assertion
        // below stops on both.
        auto textAt = [&](const char* a_szPath) {
            engine::Object* o = popup.object().Find(a_szPath);
            return o ? o->GetComponent<engine::Text>() : nullptr;
        };
        engine::Text* waiting = textAt("Canvas/Body/Panel/TextTemp/TextWaiting");
        engine::Text* guide = textAt("Canvas/Body/Panel/TextStatic");
        ASSERT_TRUE(waiting && guide);
        // Line breaks depend on the laid-out width, so the lines are read only once the guide has
        // its text and a place on the screen.
        ASSERT_TRUE(world.StepUntil(
            [&] { return !guide->text().empty() && world.ui().ScreenCentreOf(guide->object()).x > 0; }));
        EXPECT_TRUE(waiting->object().activeInHierarchy()) << "the value's place is not left blank";
        EXPECT_EQ(waiting->text(), Language::GetString("nfc_waiting"));
        EXPECT_EQ(guide->text(), Language::GetString("msg_nfc_guide_step_4"));
        for (engine::Text* text : {waiting, guide}) {
            const std::vector<std::string> lines = DrawnLines(*text);
            ASSERT_FALSE(lines.empty()) << text->object().name();
            // A wrapped sentence that leaves one word group ("주세요.") on its last line reads as broken.
            if (lines.size() > 1) {
                // Only the last of several lines is judged; a text that fits on one line may be a
                // single word.
                EXPECT_FALSE(OneWordGroup(lines.back()))
                    << text->object().name() << " ends on \"" << lines.back() << "\"";
            }
        }
        // The reference turns null when the popup is gone. Without this wait the next language
        // could find the old popup through `current()` and check its texts.
        const engine::Ref<PopupFeverNFC> open(&popup);
        popup.OnBtnClose();
        ASSERT_TRUE(world.StepUntil([&] { return !open.Get(); }));
    }
}

}  // namespace
