/*
 * Checks how a UI graphic reports the region that changed since an earlier draw stamp. A table
 * drives one Image per case: the case makes its changes, if it has some, through SetVerticesDirty
 * or SetColor and hands back the stamp to ask about, then the answer of ChangedSince is compared
 * with an expected rectangle or with none. A stamp has to be read before the changes it is meant
 * to precede. A second test asks the same of a graphic and its instantiated copy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

// What a graphic tells of the part that changed since a stamp it had: the rectangles of the bounded changes
// after it joined, nothing across an unbounded change, nothing for a stamp it never had.
TEST(GraphicChangedPartTest, TellsThePartChangedSinceAStamp) {
    struct Case {
        const char* name;
        // Given the graphic and the stamp it had first, the stamp asked about.
        std::function<uint64_t(Image&, uint64_t)> changes;
        // No value stands both for nothing having changed and for a change without bounds, so the
        // answer alone does not tell the two apart.
        std::optional<Rect> part;
    };
    const Case cases[] = {
        {"no change since", [](Image&, uint64_t a_first) { return a_first; }, std::nullopt},
        {"one bounded change",
         [](Image& g, uint64_t a_first) {
             g.SetVerticesDirty(Rect{10, 20, 5, 5});
             return a_first;
         },
         Rect{10, 20, 5, 5}},
        {"two bounded changes, joined",
         [](Image& g, uint64_t a_first) {
             g.SetVerticesDirty(Rect{10, 20, 5, 5});
             // Rectangles read as x, y, width, height and join into the smallest one around both:
             // x from 10 to 50 and y from 0 to 25 gives {10, 0, 40, 25}.
             g.SetVerticesDirty(Rect{40, 0, 10, 2});
             return a_first;
         },
         Rect{10, 0, 40, 25}},
        {"an empty change between two, which adds nothing",
         [](Image& g, uint64_t a_first) {
             g.SetVerticesDirty(Rect{10, 20, 5, 5});
             // The empty rectangle has to be skipped, not joined: its corner at 0, 0 would stretch
             // the result to {0, 0, 50, 32}.
             g.SetVerticesDirty(Rect{});
             g.SetVerticesDirty(Rect{40, 30, 10, 2});
             return a_first;
         },
         Rect{10, 20, 40, 12}},
        {"asked from between them: only the later",
         [](Image& g, uint64_t) {
             g.SetVerticesDirty(Rect{10, 20, 5, 5});
             const uint64_t between = g.drawStamp();
             g.SetVerticesDirty(Rect{40, 0, 10, 2});
             return between;
         },
         Rect{40, 0, 10, 2}},
        {"an unbounded change after a bounded one",
         [](Image& g, uint64_t a_first) {
             g.SetVerticesDirty(Rect{10, 20, 5, 5});
             g.SetVerticesDirty();
             return a_first;
         },
         std::nullopt},
        {"a bounded change after an unbounded one, asked from before it",
         [](Image& g, uint64_t a_first) {
             g.SetVerticesDirty();
             g.SetVerticesDirty(Rect{10, 20, 5, 5});
             return a_first;
         },
         std::nullopt},
        {"a bounded change after an unbounded one, asked from it",
         [](Image& g, uint64_t) {
             g.SetVerticesDirty();
             const uint64_t after = g.drawStamp();
             g.SetVerticesDirty(Rect{10, 20, 5, 5});
             return after;
         },
         Rect{10, 20, 5, 5}},
        {"a colour changed after a bounded change",
         [](Image& g, uint64_t a_first) {
             g.SetVerticesDirty(Rect{10, 20, 5, 5});
             // SetColor names no rectangle, so it counts as an unbounded change and the bounded
             // one before it no longer yields an answer.
             g.SetColor({0.5f, 0.5f, 0.5f, 1});
             return a_first;
         },
         std::nullopt},
        {"more bounded changes than are kept, asked from the first",
         [](Image& g, uint64_t a_first) {
             for (int i = 0; i < 40; ++i) g.SetVerticesDirty(Rect{static_cast<float>(i), 0, 1, 1});
             return a_first;
         },
         Rect{0, 0, 40, 1}},
        {"more bounded changes than are kept, asked from near the end",
         [](Image& g, uint64_t) {
             uint64_t near = 0;
             for (int i = 0; i < 40; ++i) {
                 // The stamp is taken before change 37 is made, so changes 37, 38 and 39 follow it
                 // and the part runs from x 37 to 40, a width of 3.
                 if (i == 37) near = g.drawStamp();
                 g.SetVerticesDirty(Rect{static_cast<float>(i), 0, 1, 1});
             }
             return near;
         },
         Rect{37, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld w;
        Image* g = MakeImage(nullptr, "g", {0, 0}, {100, 100});
        const uint64_t first = g->drawStamp();
        const uint64_t asked = c.changes(*g, first);
        const std::optional<Rect> part = g->ChangedSince(asked);
        // Presence is asserted first because the comparison below dereferences the expected part
        // as well; a mismatch ends the test here instead of reading an empty optional.
        ASSERT_EQ(part.has_value(), c.part.has_value());
        if (part) {
            EXPECT_EQ(*part, *c.part);
        }
    }
}

// A copy has stamps of its own: the original's bounded changes tell it nothing.
TEST(GraphicChangedPartTest, ACopyTellsNothingOfTheOriginalsChanges) {
    UiWorld w;
    Image* g = MakeImage(nullptr, "g", {0, 0}, {100, 100});
    const uint64_t first = g->drawStamp();
    g->SetVerticesDirty(Rect{10, 20, 5, 5});
    Object* copy = Object::Instantiate(g->object(), nullptr);
    Image* h = copy->GetComponent<Image>();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->ChangedSince(first).has_value());
    // Its own bounded change counts from its own stamp.
    const uint64_t own = h->drawStamp();
    h->SetVerticesDirty(Rect{1, 2, 3, 4});
    ASSERT_TRUE(h->ChangedSince(own).has_value());
    EXPECT_EQ(*h->ChangedSince(own), (Rect{1, 2, 3, 4}));
    // The copy now has a bounded change on record, and a stamp of the original must still find
    // nothing in it.
    EXPECT_FALSE(h->ChangedSince(first).has_value());
}
