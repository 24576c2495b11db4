#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"
#include "tests/framework/ui/lists/ListScene.h"

using namespace vesko::test::ui;
using vesko::HScrollItem;
using vesko::engine::Ref;
using vesko::engine::Text;
using vesko::engine::TextLayout;
using vesko::engine::TextStyle;

namespace {

enum class Rows { Own, Custom };

// A list whose rows are 100 high with a wrapped text across them: the list's own rows from its template,
// or custom rows the screen makes from a template of its own and clears at the start of an update, as
// screens with custom rows do.
struct TextList {
    ListScene s;
    Object* customTemplate = nullptr;

    explicit TextList(Rows a_rows) {
        if (a_rows == Rows::Custom) {
            s.scrollRect->UseCustomItem = true;
            RectTransform* own = MakeRect(&s.scrollRect->TemporaryItems->object(), "Own", {0, 1}, {1, 1},
                                          {.5f, 1}, {0, 0}, {0, 100});
            own->object().AddComponent<Image>();
            AddText(own->object());
            customTemplate = &own->object();
            s.scrollRect->OnItemUpdateBegin.AddListener([this](bool) { s.scrollRect->RemoveItemsAll(); });
            s.scrollRect->OnItemUpdate.AddListener([this](int a_n, HScrollItem*, RectTransform* a_content) {
                Object* row = Object::Instantiate(*customTemplate, &a_content->object());
                row->SetActive(true);
                TextOf(*row)->SetPlainText("Custom row " + std::to_string(a_n) + " with a message to wrap");
            });
        } else {
            AddText(*s.rowTemplate);
            s.scrollRect->OnItemUpdate.AddListener([](int a_n, HScrollItem* a_row, RectTransform*) {
                TextOf(a_row->object())
                    ->SetPlainText("Row " + std::to_string(a_n) + " with a message to wrap");
            });
        }
        s.Open();
    }
    static void AddText(Object& a_row) {
        Text* text = MakeStretched(&a_row, "Label")->object().AddComponent<Text>();
        text->SetFontSize(40);
    }
    static Text* TextOf(const Object& a_row) { return a_row.GetComponentInChildren<Text>(true); }

    // The rows in the content, top first, that are not on their way out.
    std::vector<Object*> Shown() const {
        std::vector<Object*> rows;
        const Object& c = s.content->object();
        for (size_t i = 0; i < c.childCount(); ++i)
            if (!c.GetChild(i)->IsDestroyPending()) rows.push_back(c.GetChild(i));
        return rows;
    }
    // Builds the rows and waits for the end of the update.
    void Build(ScreenWorld& a_w, int a_nRows) {
        s.scrollRect->UpdateList(a_nRows, true);
        ASSERT_TRUE(a_w.de.te().StepUntil([&] { return !s.scrollRect->IsListUpdating(); }));
    }
};

int Alive(const std::vector<Ref<Object>>& a_rows, const Object& a_content) {
    int n = 0;
    for (const auto& ref : a_rows)
        if (const Object* row = ref.Get(); row && !row->IsDestroyPending() && row->parent() == &a_content)
            ++n;
    return n;
}

}  // namespace

// A covered refresh keeps the rows it removes under the cover and destroys them a batch a frame; the cover
// must not lift over any of them. A content with a group of its own is not covered, so its rows go at once.
TEST(HScrollRectRefreshTest, TheOldRowsOfACoveredRefreshGoOverFramesAndNoneOutlivesTheCover) {
    struct Case {
        const char* name;
        Rows rows;
        bool contentGroup;
    };
    for (const Case& c : {Case{"own rows", Rows::Own, false}, Case{"custom rows", Rows::Custom, false},
                          Case{"a content with a group of its own", Rows::Own, true}}) {
        SCOPED_TRACE(c.name);
        ScreenWorld w;
        TextList l(c.rows);
        if (c.contentGroup) l.s.content->object().AddComponent<vesko::engine::CanvasGroup>();
        l.Build(w, 200);
        const Object& content = l.s.content->object();
        std::vector<Ref<Object>> old;
        for (Object* row : l.Shown()) old.emplace_back(row);
        ASSERT_EQ(old.size(), 200u);

        int oldAtTheEnd = -1;
        l.s.scrollRect->OnItemUpdateEnd.AddListener([&](bool) { oldAtTheEnd = Alive(old, content); });
        l.s.scrollRect->UpdateList(200, true);
        w.StepFrame();
        const int afterFirstFrame = Alive(old, content);
        if (c.contentGroup)
            EXPECT_EQ(afterFirstFrame, 0) << "shown rows cannot wait";
        else
            EXPECT_GT(afterFirstFrame, 100) << "a batch a frame, not all in one";
        ASSERT_TRUE(w.de.te().StepUntil([&] { return !l.s.scrollRect->IsListUpdating(); }));
        EXPECT_EQ(oldAtTheEnd, 0) << "every old row is gone when the cover lifts";
        // The content's layout runs on for a few frames after the cover lifts.
        ASSERT_TRUE(w.de.te().StepUntil([&] { return l.s.content->rect().height == 20000; }));
        EXPECT_EQ(Alive(old, content), 0);
        const std::vector<Object*> now = l.Shown();
        ASSERT_EQ(now.size(), 200u);
        for (size_t i = 0; i < now.size(); i += 37)
            EXPECT_NE(l.TextOf(*now[i])->text().find(" " + std::to_string(i) + " "), std::string::npos) << i;
        EXPECT_EQ(l.s.content->rect().height, 20000) << "laid out as the new rows alone";
    }
}

TEST(HScrollRectRefreshTest, AListClosedDuringACoveredRefreshTakesItsOldRowsWithIt) {
    for (const Rows rows : {Rows::Own, Rows::Custom}) {
        for (const bool engineDestroy : {false, true}) {
            SCOPED_TRACE(std::string(rows == Rows::Own ? "own rows, " : "custom rows, ") +
                         (engineDestroy ? "the object destroyed" : "the list destroyed"));
            ScreenWorld w;
            TextList l(rows);
            l.Build(w, 120);
            std::vector<Ref<Object>> old;
            for (Object* row : l.Shown()) old.emplace_back(row);
            l.s.scrollRect->UpdateList(120, true);
            // Closed while the refresh holds old rows and binds new ones.
            ASSERT_TRUE(w.de.te().StepUntil(
                [&] { return Alive(old, l.s.content->object()) < static_cast<int>(old.size()); }));
            ASSERT_TRUE(l.s.scrollRect->IsListUpdating());
            ASSERT_GT(Alive(old, l.s.content->object()), 0);
            if (engineDestroy)
                Object::Destroy(l.s.list);
            else
                l.s.scrollRect->Destroy();
            ASSERT_TRUE(w.de.te().StepUntil([&] {
                for (const auto& ref : old)
                    if (ref.Get()) return false;
                return true;
            })) << "an old row outlived its list";
        }
    }
}

// The frame the cover lifts in draws the rows in the view for the first time; their texts' layouts are made
// while the refresh is covered, for the rows in and just below the view only, at the width they are drawn.
TEST(HScrollRectRefreshTest, TheTextsInTheViewAreLaidOutBeforeTheCoverLifts) {
    for (const Rows rows : {Rows::Own, Rows::Custom}) {
        for (const bool overOldRows : {false, true}) {
            SCOPED_TRACE(std::string(rows == Rows::Own ? "own rows" : "custom rows") +
                         (overOldRows ? ", over the rows of an earlier build" : ", a first build"));
            ScreenWorld w;
            TextList l(rows);
            if (overOldRows) l.Build(w, 300);
            std::vector<bool> made;
            std::vector<float> width;
            l.s.scrollRect->OnItemUpdateEnd.AddListener([&](bool) {
                for (Object* row : l.Shown()) {
                    const Text* text = l.TextOf(*row);
                    made.push_back(text->MadeDrawLayout() != nullptr);
                    width.push_back(text->rectTransform().width());
                }
            });
            // Thirty frames of binding: a frame makes the texts of one row at least.
            l.Build(w, 300);
            ASSERT_EQ(made.size(), 300u);
            // 19 rows and a part fill the 1920 high view; the band below it reaches 2880.
            for (size_t i = 0; i < 20; ++i) {
                EXPECT_TRUE(made[i]) << "row " << i << " is in the view";
                EXPECT_EQ(width[i], 1080) << i;
            }
            for (size_t i = 30; i < made.size(); ++i) EXPECT_FALSE(made[i]) << "row " << i << " is far below";
        }
    }
}

// A font's first layout takes a few ms: while a refresh is covered, the frame that lays the texts of a new
// font out ahead binds no rows and loads no second font, so that its cost is not added to a frame of binding.
TEST(HScrollRectRefreshTest, AFontTheTextsAheadLoadTakesAFrameOfItsOwn) {
    struct Case {
        const char* name;
        // The fonts of the row's two texts, used by no other test so that they load here.
        int first, second;
        bool secondBold;
    };
    for (const Case& c :
         {Case{"one new font in a row", 37, 37, false}, Case{"two new fonts in a row", 38, 39, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<TextStyle> fonts;
        for (const auto& [size, bold] : {std::pair{c.first, false}, std::pair{c.second, c.secondBold}}) {
            TextStyle f;
            f.fontSize = static_cast<float>(size);
            f.bold = bold;
            if (!fonts.empty() && fonts.back() == f) continue;
            fonts.push_back(f);
            ASSERT_FALSE(TextLayout::IsFontLoaded(f)) << "a font of this test was loaded before it";
        }
        const auto loaded = [&] {
            int n = 0;
            for (const TextStyle& f : fonts) n += TextLayout::IsFontLoaded(f) ? 1 : 0;
            return n;
        };

        ScreenWorld w;
        ListScene s;
        for (const auto& [name, size, bold] :
             {std::tuple{"Message", c.first, false}, std::tuple{"Date", c.second, c.secondBold}}) {
            Text* text = MakeStretched(s.rowTemplate, name)->object().AddComponent<Text>();
            text->SetFontSize(size);
            text->SetFontStyle(bold ? Text::FontStyle::Bold : Text::FontStyle::Normal);
        }
        int bound = 0;
        s.scrollRect->OnItemUpdate.AddListener([&](int a_n, HScrollItem* a_row, RectTransform*) {
            for (Text* text : a_row->object().GetComponentsInChildren<Text>(true))
                text->SetPlainText("Row " + std::to_string(a_n) + " " + text->object().name());
            ++bound;
        });
        int loadedAtTheEnd = -1;
        s.scrollRect->OnItemUpdateEnd.AddListener([&](bool) { loadedAtTheEnd = loaded(); });
        s.Open();
        s.scrollRect->UpdateList(100, true);
        // The list's update runs on the main thread a slice a frame.
        int fontFrames = 0;
        for (int frame = 0; frame < 100 && loadedAtTheEnd < 0; ++frame) {
            const int fontsBefore = loaded(), boundBefore = bound;
            w.StepFrame();
            if (loaded() == fontsBefore) continue;
            ++fontFrames;
            EXPECT_EQ(loaded(), fontsBefore + 1) << "frame " << frame << " loaded more than one font";
            EXPECT_EQ(bound, boundBefore) << "frame " << frame << " bound rows as well as loading a font";
        }
        ASSERT_EQ(loadedAtTheEnd, static_cast<int>(fonts.size()))
            << "the fonts are loaded before the cover lifts";
        EXPECT_EQ(fontFrames, loadedAtTheEnd);
        EXPECT_EQ(bound, 100);
    }
}
