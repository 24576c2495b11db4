/*
 * Tests that the lists of items, clips and canvases which the interface keeps for drawing and hit
 * tests stay equal to lists built from nothing for the same object tree. Screen builds a mixed
 * tree, a test changes it, and ui.scene() then gives the kept lists with pending moves worked out.
 * ExpectSameAsRebuilt sets them against a fresh UiScene. The counters rebuilds() and
 * nodesRefreshed() tell whether the lists were made again or only moved subtrees were worked out,
 * so the tests read them before a change and again after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiScene.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

namespace {

// The comparison is exact, with no tolerance: a matrix worked out again after a move must have the
// same values as one made from nothing. A NaN in either one makes the result false, since NaN does
// not even equal itself.
bool Same(const Affine2& a, const Affine2& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty &&
           a.tz == b.tz;
}

bool Same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Used in failure messages, where an item without a graphic must give a readable label instead of
// a null dereference.
std::string NameOf(const UiDrawItem& a_item) {
    return a_item.graphic ? a_item.graphic->object().name() : "?";
}

// The lists kept up to date by the interface against lists made from nothing for the same tree: item by item,
// clip by clip, canvas by canvas, and the hits on a grid over the screen.
void ExpectSameAsRebuilt(UiSystem& a_ui, const std::string& a_case) {
    // Reading scene() brings the kept lists up to date, so both sides describe the tree as it
    // stands now. The Rebuild below works on a separate UiScene and does not raise the rebuild
    // count of the kept one.
    const UiScene& kept = a_ui.scene();
    UiScene fresh;
    fresh.Rebuild(a_ui, a_ui.engine());
    // Sizes are asserted before each loop because one index reads both lists. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(kept.items().size(), fresh.items().size()) << a_case;
    for (size_t i = 0; i < kept.items().size(); ++i) {
        // Items are paired by position, so the right item in the wrong place fails too.
        const UiDrawItem& k = kept.items()[i];
        const UiDrawItem& f = fresh.items()[i];
        const std::string where = a_case + ": item " + std::to_string(i) + " " + NameOf(f);
        EXPECT_EQ(k.graphic, f.graphic) << where;
        EXPECT_EQ(k.canvas, f.canvas) << where;
        EXPECT_TRUE(Same(k.localToWorld, f.localToWorld)) << where;
        EXPECT_TRUE(Same(k.worldToLocal, f.worldToLocal)) << where;
        EXPECT_TRUE(Same(k.rect, f.rect)) << where;
        EXPECT_EQ(k.clip, f.clip) << where;
        EXPECT_EQ(k.alpha, f.alpha) << where;
        EXPECT_EQ(k.drawn, f.drawn) << where;
        EXPECT_EQ(k.hittable, f.hittable) << where;
        EXPECT_EQ(k.underRaycaster, f.underRaycaster) << where;
        EXPECT_EQ(k.depth, f.depth) << where;
    }
    ASSERT_EQ(kept.clips().size(), fresh.clips().size()) << a_case;
    for (size_t i = 0; i < kept.clips().size(); ++i) {
        const std::string where = a_case + ": clip " + std::to_string(i);
        EXPECT_TRUE(Same(kept.clips()[i].worldToLocal, fresh.clips()[i].worldToLocal)) << where;
        EXPECT_TRUE(Same(kept.clips()[i].rect, fresh.clips()[i].rect)) << where;
        EXPECT_EQ(kept.clips()[i].parent, fresh.clips()[i].parent) << where;
        EXPECT_EQ(kept.clips()[i].shape, fresh.clips()[i].shape) << where;
    }
    ASSERT_EQ(kept.canvases().size(), fresh.canvases().size()) << a_case;
    for (size_t i = 0; i < kept.canvases().size(); ++i) {
        EXPECT_EQ(kept.canvases()[i].canvas, fresh.canvases()[i].canvas) << a_case;
        EXPECT_EQ(kept.canvases()[i].order, fresh.canvases()[i].order) << a_case;
        EXPECT_EQ(kept.canvases()[i].items, fresh.canvases()[i].items) << a_case;
    }
    // The grid has 9 columns (x = 20, 150, up to 1060) and 18 rows (y = 20, 130, up to 1890), so
    // 162 points are tried on the 1080 x 1920 screen.
    for (float x = 20; x < 1080; x += 130) {
        for (float y = 20; y < 1920; y += 110) {
            std::vector<RaycastResult> k, f;
            kept.Raycast({x, y}, k);
            fresh.Raycast({x, y}, f);
            ASSERT_EQ(k.size(), f.size()) << a_case << " at " << x << "," << y;
            // Hits are compared in order, so two graphics that swap places on top of each other
            // are noticed.
            for (size_t i = 0; i < k.size(); ++i) EXPECT_EQ(k[i].graphic.Get(), f[i].graphic.Get()) << a_case;
        }
    }
}

// A screen the way the lists meet them: a scrolled list under a rectangle mask inside a faded group, rows
// with a label and an icon, an object without a rectangle in between, a picture under a shaped mask, a
// spinner, and a nested canvas that sorts on its own.
struct Screen : UiWorld {
    // The UiWorld base is complete before these members are initialised, so the engine and the
    // screen size are there for the first Create. The members are built in the order they are
    // declared and each one uses earlier ones as its parent; moving a line up can pass a parent
    // that is not set yet.
    Canvas* canvas = MakeCanvas("Screen");
    RectTransform* viewport = MakeRect(&canvas->object(), "Viewport", {0, 100}, {800, 1200});
    // The content is 1600 high in a viewport of 1200, so rows at both ends lie outside the mask
    // until it is scrolled.
    RectTransform* content = MakeRect(&viewport->object(), "Content", {0, 0}, {800, 1600});
    CanvasGroup* group = content->object().AddComponent<CanvasGroup>();
    std::vector<Image*> rows;
    std::vector<Text*> labels;
    // Made without a RectTransform, so the tree under the content has a plain transform between
    // two rectangles.
    Object* plain = Object::Create("Plain", &content->object());
    Image* underPlain = MakeImage(plain, "UnderPlain", {10, 10}, {40, 40});
    Image* badge = MakeImage(&canvas->object(), "Badge", {300, -700}, {200, 200});
    Mask* mask = badge->object().AddComponent<Mask>();
    Image* photo = MakeImage(&badge->object(), "Photo", {50, 0}, {300, 300});
    Image* spinner = MakeImage(&canvas->object(), "Spinner", {0, -800}, {120, 120});
    Image* spinnerDot = MakeImage(&spinner->object(), "SpinnerDot", {40, 0}, {20, 20});
    // Filled in by the constructor, because its parent, the overlay, is only made there.
    Image* toast = nullptr;

    Screen() {
        viewport->object().AddComponent<RectMask2D>();
        group->SetAlpha(0.8f);
        for (int i = 0; i < 20; ++i) {
            // Row centres run from y = 760 for row 0 down to 760 - 19 * 80 = -760 for row 19. A
            // height of 70 leaves a gap of 10 between neighbours.
            Image* row =
                MakeImage(&content->object(), "Row" + std::to_string(i), {0, 760.f - i * 80.f}, {760, 70});
            rows.push_back(row);
            RectTransform* label =
                MakeRect(&row->object(), "Label" + std::to_string(i), {-100, 0}, {400, 60});
            labels.push_back(label->object().AddComponent<Text>());
            labels.back()->SetText("row " + std::to_string(i));
            // The icon is created after the label and is therefore child 1 of its row; the case
            // that removes a graphic relies on this.
            MakeImage(&row->object(), "Icon" + std::to_string(i), {330, 0}, {50, 50});
        }
        plain->SetLocalPosition({200, 300, 0});
        mask->SetShowMaskGraphic(false);
        Object* overlayObject = &MakeRect(&canvas->object(), "Overlay", {0, 0}, {1080, 1920})->object();
        Canvas* overlay = overlayObject->AddComponent<Canvas>();
        overlayObject->AddComponent<GraphicRaycaster>();
        // With its own sorting order of 5 the overlay no longer follows the root canvas, which has
        // order 0, although it stays a child of it in the tree.
        overlay->SetOverrideSorting(true);
        overlay->SetSortingOrder(5);
        toast = MakeImage(overlayObject, "Toast", {0, -500}, {600, 120});
        // One frame settles the layout before a test reads the lists or a counter.
        te.StepFrame();
    }
};

}  // namespace

// The cases run one after another on the same screen and their changes add up: a later case sees
// the scaled content, the smaller viewport and the moved rows. Pairs such as collapsing a row and
// giving it its size back, or disabling and enabling it, depend on their order.
TEST(UiSceneTest, ListsKeptUpToDateMatchListsMadeAfreshAfterEveryKindOfChange) {
    Screen s;
    UiSystem& ui = *UiSystem::Current();
    struct Case {
        const char* name;
        std::function<void(Screen&)> change;
        bool onlyMoved;  // the lists are worked out again only for what moved, not made afresh
    };
    const Case cases[] = {
        {"move a row",
         [](Screen& a) {
             a.rows[3]->rectTransform().SetAnchoredPosition({40, 500});
         },
         true},
        {"rotate the spinner",
         [](Screen& a) {
             a.spinner->rectTransform().SetLocalEulerAngles({0, 0, 30});
         },
         true},
        {"scroll the content",
         [](Screen& a) {
             a.content->SetAnchoredPosition({0, 250});
         },
         true},
        {"scale the content",
         [](Screen& a) {
             a.content->SetLocalScale({0.5f, 2, 1});
         },
         true},
        {"move the object without a rectangle",
         [](Screen& a) {
             // The moved object has no rectangle itself, but the image below it has to follow.
             a.plain->SetLocalPosition({-100, 40, 0});
         },
         true},
        {"resize the rect mask",
         [](Screen& a) {
             // The viewport shrinks from 800 x 1200 to 600 x 900, so the clip entry has to change
             // along with the items.
             a.viewport->SetSizeDelta({600, 900});
         },
         true},
        {"resize the shaped mask",
         [](Screen& a) {
             a.badge->rectTransform().SetSizeDelta({80, 260});
         },
         true},
        {"colour a row",
         [](Screen& a) {
             a.rows[5]->SetColor({1, 0, 0, 1});
         },
         true},
        {"change a label", [](Screen& a) { a.labels[7]->SetText("a much longer label than before"); }, true},
        {"swap a sprite",
         [](Screen& a) {
             auto sprite = std::make_shared<Sprite>();
             sprite->width = sprite->height = 8;
             a.rows[2]->SetSprite(sprite);
         },
         true},
        {"collapse a row to nothing",
         [](Screen& a) {
             // A zero x scale leaves the matrix without an inverse. Both ways of making the lists
             // must still agree on worldToLocal, and a NaN there would fail Same.
             a.rows[4]->rectTransform().SetLocalScale({0, 1, 1});
         },
         true},
        {"give it its size back",
         [](Screen& a) {
             a.rows[4]->rectTransform().SetLocalScale({1, 1, 1});
         },
         true},
        {"fade the group", [](Screen& a) { a.group->SetAlpha(0.3f); }, false},
        {"let the group pass hits", [](Screen& a) { a.group->SetBlocksRaycasts(false); }, false},
        {"disable a row", [](Screen& a) { a.rows[6]->object().SetActive(false); }, false},
        {"enable it again", [](Screen& a) { a.rows[6]->object().SetActive(true); }, false},
        {"reparent a row", [](Screen& a) { a.rows[8]->object().SetParent(&a.spinner->object(), false); },
         false},
        {"add a graphic",
         [](Screen& a) {
             MakeImage(&a.rows[1]->object(), "New", {0, 0}, {10, 10});
         },
         false},
        {"remove a graphic",
         [](Screen& a) {
             // Child 1 is the row's icon; child 0 is the label, which has a Text and no Image.
             Object::Destroy(a.rows[9]->object().GetChild(1)->GetComponent<Image>());
             a.te.StepFrame();
         },
         false},
        {"turn a row's hits off", [](Screen& a) { a.rows[10]->SetRaycastTarget(false); }, false},
        {"show the mask graphic", [](Screen& a) { a.mask->SetShowMaskGraphic(true); }, false},
        {"disable the rect mask",
         [](Screen& a) { a.viewport->object().GetComponent<RectMask2D>()->SetEnabled(false); }, false},
        {"move the nested canvas's toast",
         [](Screen& a) {
             // Expected to count as a plain move even though the toast belongs to a canvas with
             // its own sorting.
             a.toast->rectTransform().SetAnchoredPosition({9, 9});
         },
         true},
        {"destroy a row",
         [](Screen& a) {
             // The label and the icon go with the row, so a case added after this one must not use
             // rows[11] or labels[11].
             Object::Destroy(&a.rows[11]->object());
             a.te.StepFrame();
         },
         false},
    };
    // Checks the starting point, so that a failure in a later case can be put down to its change.
    ExpectSameAsRebuilt(ui, "as built");
    for (const Case& c : cases) {
        // Read anew for every case, as earlier cases may have raised the count.
        const int64_t rebuilds = ui.scene().rebuilds();
        c.change(s);
        s.te.StepFrame();  // the layout phase settles what the change implies
        ExpectSameAsRebuilt(ui, c.name);
        // Only one direction is checked: a case marked false may rebuild the lists but is not
        // required to.
        if (c.onlyMoved) {
            EXPECT_EQ(ui.scene().rebuilds(), rebuilds) << c.name << ": made afresh";
        }
    }
}

TEST(UiSceneTest, ATurningSpinnerOverALongListWorksOutOnlyItsOwnSubtree) {
    Screen s;
    UiSystem& ui = *UiSystem::Current();
    // Works out whatever is still pending, so that the counters read next hold nothing left over
    // from building the screen.
    ui.scene();
    const int64_t rebuilds = ui.scene().rebuilds();
    for (int frame = 1; frame <= 5; ++frame) {
        const int64_t refreshed = ui.scene().nodesRefreshed();
        // The angle grows by 12 degrees a frame, from 12 to 60, so each frame brings a real
        // change.
        s.spinner->rectTransform().SetLocalEulerAngles({0, 0, 12.f * frame});
        s.te.StepFrame();
        // The count covers the spinner and SpinnerDot. The more than sixty objects of the list
        // beside them must add nothing, or each turning frame would cost as much as the whole
        // screen.
        EXPECT_EQ(ui.scene().nodesRefreshed() - refreshed, 2) << "the spinner and its dot, frame " << frame;
    }
    EXPECT_EQ(ui.scene().rebuilds(), rebuilds);
    ExpectSameAsRebuilt(ui, "after turning");

    // A row and the content it sits in both moved: the content's subtree is worked out once.
    const int64_t refreshed = ui.scene().nodesRefreshed();
    // The row is moved before its ancestor, so it is pending on its own account and again as part
    // of the content's subtree.
    s.rows[0]->rectTransform().SetAnchoredPosition({5, 760});
    s.content->SetAnchoredPosition({0, 20});
    // No frame is stepped here: reading the lists is enough to work out pending moves.
    ui.scene();
    const int64_t contentNodes = ui.scene().nodesRefreshed() - refreshed;
    // This comes to 1 + 60 + 2 = 63. If row 0 were worked out on its own as well, its label and
    // icon would go with it and the count would be 66.
    EXPECT_EQ(contentNodes, 1 + 20 * 3 + 2)
        << "content, its rows with label and icon, the plain object and its image";
    ExpectSameAsRebuilt(ui, "row and content moved");
}

// Made afresh or worked out again after a move, the lists read canvas groups by one rule: alphas multiply
// down the tree and hits need every group to block them, but a group that ignores the ones above starts
// again.
TEST(UiSceneTest, CanvasGroupsFadeAndBlockHitsAlikeWhenListsAreMadeAndWhenWorkedOutAgain) {
    struct Case {
        const char* name;
        bool outerBlocks, innerBlocks, innerIgnores;
        float alpha;
        bool hittable;
    };
    // The image sits under an outer group of 0.5 and an inner one of 0.25. Multiplied they give
    // 0.125; when the inner group ignores the outer one, 0.25 remains and outerBlocks no longer
    // matters. These fractions are exact in binary, so the alpha can be compared with EXPECT_EQ.
    const Case cases[] = {
        {"both block", true, true, false, 0.125f, true},
        {"the outer one lets hits pass", false, true, false, 0.125f, false},
        {"the inner one lets hits pass", true, false, false, 0.125f, false},
        {"the inner one ignores the outer one", false, true, true, 0.25f, true},
        {"the inner one ignores and lets hits pass", true, false, true, 0.25f, false},
    };
    for (const Case& c : cases) {
        UiWorld w;
        Canvas* canvas = MakeCanvas("Screen");
        RectTransform* outer = MakeRect(&canvas->object(), "Outer", {0, 0}, {600, 600});
        CanvasGroup* outerGroup = outer->object().AddComponent<CanvasGroup>();
        outerGroup->SetAlpha(0.5f);
        outerGroup->SetBlocksRaycasts(c.outerBlocks);
        RectTransform* inner = MakeRect(&outer->object(), "Inner", {0, 0}, {400, 400});
        CanvasGroup* innerGroup = inner->object().AddComponent<CanvasGroup>();
        innerGroup->SetAlpha(0.25f);
        innerGroup->SetBlocksRaycasts(c.innerBlocks);
        innerGroup->SetIgnoreParentGroups(c.innerIgnores);
        Image* image = MakeImage(&inner->object(), "Image", {0, 0}, {200, 200});
        w.te.StepFrame();
        UiSystem& ui = *UiSystem::Current();
        // The lambda looks the item up again on each call, since the lists may have changed in
        // between. Its ASSERT keeps the end iterator from being dereferenced and returns from the
        // lambda only.
        auto expect = [&](const std::string& a_when) {
            const UiScene& scene = ui.scene();
            const auto it = std::find_if(scene.items().begin(), scene.items().end(),
                                         [&](const UiDrawItem& a_item) { return a_item.graphic == image; });
            ASSERT_NE(it, scene.items().end()) << c.name << a_when;
            EXPECT_EQ(it->alpha, c.alpha) << c.name << a_when;
            EXPECT_EQ(it->hittable, c.hittable) << c.name << a_when;
        };
        expect(", made");
        const int64_t rebuilds = ui.scene().rebuilds();
        // Moving the outer rectangle puts both groups and the image into the moved subtree, so
        // alpha and hits are derived again from the group that moved downwards.
        outer->SetAnchoredPosition({30, 40});
        w.te.StepFrame();
        // Without this check a rebuild would let the second expect pass while testing the same
        // path as the first.
        ASSERT_EQ(ui.scene().rebuilds(), rebuilds) << c.name << ": made afresh instead of worked out again";
        expect(", worked out again after a move");
    }
}

TEST(UiSceneTest, EveryGraphicOfAnObjectIsListedForDrawingAndHitsHoweverMany) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Screen");
    Image* first = MakeImage(&canvas->object(), "Stack", {0, 0}, {200, 200});
    // Holds the expected order: the first image, then the five added to the same object, six in
    // all.
    std::vector<const Graphic*> stacked{first};
    for (int i = 0; i < 5; ++i) stacked.push_back(first->object().AddComponent<Image>());
    w.te.StepFrame();
    UiSystem& ui = *UiSystem::Current();
    std::vector<const Graphic*> listed;
    for (const UiDrawItem& item : ui.scene().items())
        if (&item.graphic->object() == &first->object()) listed.push_back(item.graphic);
    EXPECT_EQ(listed, stacked) << "in the order of the components";
    std::vector<RaycastResult> hits;
    // The point is the middle of the 1080 x 1920 screen, where the centred 200 x 200 images all
    // lie.
    ui.scene().Raycast({540, 960}, hits);
    ASSERT_EQ(hits.size(), stacked.size());
    // Items are listed in drawing order and hits from the top down, so the first hit is the last
    // component.
    EXPECT_EQ(hits.front().graphic.Get(), stacked.back()) << "the last one is on top";
}

// A rectangle at a position that is not a number moves whenever it is read, so working out moved subtrees
// would never empty the list: after the last round its moves are dropped, the log says so once, and what else
// moved is worked out as before.
TEST(UiSceneTest, MovesStillListedAfterTheLastRoundAreDroppedAndTheLogSaysSoOnce) {
    Screen s;
    UiSystem& ui = *UiSystem::Current();
    // Brings the lists up to date before the log is captured and the bad position is set.
    ui.scene();
    LogCapture log;
    // NaN compares unequal to itself, so comparing the old place with the new one can never find
    // this row at rest.
    s.rows[2]->rectTransform().SetAnchoredPosition({std::numeric_limits<float>::quiet_NaN(), 0});
    // An ordinary move made at the same time; it must not be lost when the moves of row 2 are
    // dropped.
    s.rows[5]->rectTransform().SetAnchoredPosition({40, 380});
    for (int frame = 1; frame <= 3; ++frame) {
        s.content->SetAnchoredPosition({0, 10.f * frame});  // the row is read again in every frame
        s.te.StepFrame();
        ui.scene();  // as drawing and hit tests do
    }
    // The 3 in the message counts the rounds within one update, not the frames of the loop above.
    // The moves are provoked in three frames, yet one warning is allowed.
    EXPECT_EQ(log.Count(LogLevel::Warning, "still listed after 3 rounds were dropped"), 1);
    EXPECT_EQ(log.Count("(first: Row2)"), 1);

    UiScene fresh;
    fresh.Rebuild(ui, ui.engine());
    auto itemOf = [](const UiScene& a_scene, const Graphic* a_graphic) -> const UiDrawItem* {
        for (const UiDrawItem& item : a_scene.items())
            if (item.graphic == a_graphic) return &item;
        return nullptr;
    };
    // Only row 5 is compared. ExpectSameAsRebuilt would be no use here, because a matrix holding
    // the NaN of row 2 is unequal even to an identical one.
    const UiDrawItem* kept = itemOf(ui.scene(), s.rows[5]);
    const UiDrawItem* made = itemOf(fresh, s.rows[5]);
    ASSERT_TRUE(kept && made);
    EXPECT_TRUE(Same(kept->localToWorld, made->localToWorld));
}

// The items below an object, as a range of the lists, are the ones whose graphics lie in its subtree: for
// every object of the screen (a nested canvas that sorts on its own, an object without a rectangle, a
// hidden row), after the lists were made and after they were worked out again for a move.
TEST(UiSceneTest, TheItemsBelowAnObjectAreTheGraphicsOfItsSubtree) {
    Screen s;
    UiSystem& ui = *UiSystem::Current();
    // Hidden before the lists are read, so that the ranges of inactive objects are checked too.
    s.rows[3]->object().SetActive(false);
    s.te.StepFrame();
    const auto expectRanges = [&](const std::string& a_when) {
        const UiScene& scene = ui.scene();
        std::vector<Object*> objects;
        for (size_t i = 0; i < s.te.engine().activeScene().rootCount(); ++i)
            s.te.engine().activeScene().GetRoot(i)->Walk(true, [&](const Object& a_o) {
                objects.push_back(const_cast<Object*>(&a_o));
                return true;
            });
        // Screen alone makes 71 objects. The bound catches a walk that stops early, after which
        // the loop below would pass with hardly anything checked.
        ASSERT_GT(objects.size(), 60u);
        for (const Object* o : objects) {
            const auto [first, last] = scene.ItemsBelow(*o);
            for (int i = 0; i < static_cast<int>(scene.items().size()); ++i) {
                // For an inactive object this is false for every item, so its range has to be
                // empty.
                const bool below = o->activeInHierarchy() && scene.items()[i].graphic->object().IsChildOf(o);
                // The range is half open: first belongs to it, last does not. Checking every item
                // finds both missing and extra ones, and it means that the items of an active
                // subtree must stand together in the list, even those of the nested canvas with
                // its own sorting order.
                EXPECT_EQ(i >= first && i < last, below)
                    << o->name() << a_when << ": item " << i << " " << NameOf(scene.items()[i]);
            }
        }
    };
    expectRanges(", made");
    const int64_t rebuilds = ui.scene().rebuilds();
    s.content->SetAnchoredPosition({0, 120});
    s.te.StepFrame();
    // Makes sure the second round looks at ranges kept through a move and not at newly made ones.
    ASSERT_EQ(ui.scene().rebuilds(), rebuilds);
    expectRanges(", worked out again after a move");
}
