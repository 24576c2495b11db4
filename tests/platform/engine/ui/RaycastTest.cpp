/*
 * Checks which graphics a screen point hits, in what order, and what hides them from it. Each test
 * builds canvases and images in a fresh world, asks for the hits at chosen points or taps there,
 * and compares names or tap counts. Sorting order, sibling order, masks, canvas groups, raycast
 * flags and padding are varied one after another, so later expectations in a test often depend on
 * the state left by earlier steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/UiScene.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

namespace {

// The middle of the 1080 x 1920 screen, where a rectangle placed at {0, 0} is centred. Screen y
// grows upwards, so 1360 lies above it.
constexpr Vec2 kCentre{540, 960};

// Keeps the order in which the event system reports the hits, topmost first, so comparing the
// names also checks the stacking.
std::vector<std::string> HitNames(Vec2 a_at) {
    std::vector<RaycastResult> hits;
    EventSystem::current()->RaycastAll(a_at, hits);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.gameObject->name());
    return names;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(RaycastTest, TopmostFirstAcrossCanvasesBySortingOrderThenHierarchy) {
    UiWorld w;
    Canvas* screen = MakeCanvas("Screen", 0);
    Canvas* popup = MakeCanvas("Popup", 10010);
    Canvas* dim = MakeCanvas("Dim", 10009);
    // Its order of 20000 would put it in front of the rest, but a canvas without a raycaster
    // contributes no hits.
    Canvas* silent = MakeCanvas("NoRaycaster", 20000, false);
    MakeImage(&screen->object(), "ScreenBack", {0, 0}, {1080, 1920});
    MakeImage(&screen->object(), "ScreenButton", {0, 0}, {200, 100});
    MakeImage(&popup->object(), "PopupPanel", {0, 0}, {600, 400});
    MakeImage(&dim->object(), "DimBack", {0, 0}, {1080, 1920});
    MakeImage(&silent->object(), "Unhittable", {0, 0}, {1080, 1920});
    // The canvases come in descending order, 10010, 10009 and 0, although they were created
    // differently. Within the screen canvas the later sibling, the button, precedes the
    // background.
    EXPECT_EQ(HitNames(kCentre), (Names{"PopupPanel", "DimBack", "ScreenButton", "ScreenBack"}));
    // The popup panel spans x 240 to 840 and the button is smaller still, so this corner is
    // covered by the two full-screen images alone.
    EXPECT_EQ(HitNames({10, 10}), (Names{"DimBack", "ScreenBack"}))
        << "the dimmed background blocks the screen";

    // Equal orders: the later canvas in the hierarchy is on top.
    Canvas* twin = MakeCanvas("Twin", 10010);
    MakeImage(&twin->object(), "TwinPanel", {0, 0}, {10, 10});
    EXPECT_EQ(HitNames(kCentre).front(), "TwinPanel");
    // With both orders at 10010 the hierarchy decides, so moving the twin to the front of its
    // siblings puts it beneath the popup.
    twin->object().SetAsFirstSibling();
    EXPECT_EQ(HitNames(kCentre).front(), "PopupPanel") << "moved before the popup in the hierarchy";

    // A nested canvas with its own order sorts among the canvases; one without draws in place.
    Object* nestedOwn = &MakeRect(&screen->object(), "NestedOwn", {0, 0}, {100, 100})->object();
    Canvas* nested = nestedOwn->AddComponent<Canvas>();
    nestedOwn->AddComponent<GraphicRaycaster>();
    nested->SetOverrideSorting(true);
    // Higher than the popup's 10010, so the badge comes first although its parent canvas has order
    // 0.
    nested->SetSortingOrder(30000);
    MakeImage(nestedOwn, "Badge", {0, 0}, {20, 20});
    EXPECT_EQ(HitNames(kCentre).front(), "Badge");
    nested->SetOverrideSorting(false);
    const Names inPlace = HitNames(kCentre);
    // Counted from the end because the popup, twin and dim hits come first. The last three names
    // are then Badge, ScreenButton and ScreenBack.
    EXPECT_EQ(inPlace[inPlace.size() - 3], "Badge") << "drawn after the screen's button, under the popup";
}

TEST(RaycastTest, MasksClipHitsToTheirRectangle) {
    struct Case {
        const char* name;
        bool rectMask;
        bool maskGraphic;
        bool enabled;
        bool hitOutside;
    };
    const Case cases[] = {
        {"rect mask", true, false, true, false},
        {"mask with a graphic", false, true, true, false},
        {"mask without a graphic clips nothing", false, false, true, true},
        {"disabled rect mask", true, false, false, true},
    };
    for (const auto& c : cases) {
        UiWorld w;
        Canvas* canvas = MakeCanvas("Canvas");
        RectTransform* viewport = MakeRect(&canvas->object(), "Viewport", {0, 0}, {100, 100});
        Component* mask = nullptr;
        if (c.rectMask) {
            mask = viewport->object().AddComponent<RectMask2D>();
        } else {
            // The mask's own image must not take hits, or "Viewport" would appear among the names
            // and upset the counts.
            if (c.maskGraphic) viewport->object().AddComponent<Image>()->SetRaycastTarget(false);
            mask = viewport->object().AddComponent<Mask>();
        }
        mask->SetEnabled(c.enabled);
        MakeImage(&viewport->object(), "Content", {0, 0}, {400, 400});
        EXPECT_EQ(HitNames(kCentre), (Names{"Content"})) << c.name << ": inside";
        // 80 to the right is past the viewport's half width of 50 but well within the content's
        // 200, so only clipping can remove the hit.
        EXPECT_EQ(HitNames({kCentre.x + 80, kCentre.y}).size(), c.hitOutside ? 1u : 0u)
            << c.name << ": outside";
    }
}

TEST(RaycastTest, AButtonScrolledOutOfItsViewportTakesNoTap) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    // The viewport spans y 760..1160 around the centre; the content moves inside it as a scroll moves it.
    RectTransform* viewport = MakeRect(&canvas->object(), "Viewport", {0, 0}, {400, 400});
    viewport->object().AddComponent<RectMask2D>();
    RectTransform* content = MakeRect(&viewport->object(), "Content", {0, 0}, {400, 400});
    Image* back = MakeImage(&canvas->object(), "Behind", {0, 400}, {400, 200});  // above the viewport
    // Placed beneath the viewport in the hierarchy, so that a hit on it means the clipped button
    // let the point through.
    back->object().SetAsFirstSibling();
    Image* face = MakeImage(&content->object(), "Btn", {0, 0}, {200, 100});
    int taps = 0;
    face->object().AddComponent<Button>()->onClick().AddListener([&] { ++taps; });
    // Shows that the button reacts at all; without this, the unchanged counts below would prove
    // nothing about clipping.
    w.ui.TapAt(kCentre);
    EXPECT_EQ(taps, 1) << "inside the viewport";

    content->SetAnchoredPosition({0, 400});  // the button now sits at y 1310..1410, above the viewport
    w.te.StepFrame();
    w.ui.TapAt({540, 1360});
    EXPECT_EQ(taps, 1) << "scrolled out of view";
    EXPECT_EQ(HitNames({540, 1360}), (Names{"Behind"})) << "what shows there takes it";

    // The button's centre is now at 960 + 245 = 1205, so it spans y 1155 to 1255 while the
    // viewport ends at 1160. A tap at 1162 is on the button but clipped; one at 1157 is in the 5
    // pixel strip that remains.
    content->SetAnchoredPosition({0, 245});  // lower edge 5 px inside the viewport's top
    w.te.StepFrame();
    w.ui.TapAt({540, 1162});
    EXPECT_EQ(taps, 1) << "the part past the viewport's edge";
    w.ui.TapAt({540, 1157});
    EXPECT_EQ(taps, 2) << "the part still in view";
}

TEST(RaycastTest, TargetsGroupsAndChangesAreSeenByTheNextHit) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    Image* back = MakeImage(&canvas->object(), "Back", {0, 0}, {1080, 1920});
    Image* front = MakeImage(&canvas->object(), "Front", {0, 0}, {100, 100});
    // The changes up to the destruction below are checked without stepping a frame, so a hit list
    // that is refreshed only once per frame would fail here.
    EXPECT_EQ(HitNames(kCentre), (Names{"Front", "Back"}));

    front->SetColor({1, 1, 1, 0});
    EXPECT_EQ(HitNames(kCentre).front(), "Front") << "a transparent graphic still takes hits";
    front->SetRaycastTarget(false);
    EXPECT_EQ(HitNames(kCentre), (Names{"Back"}));
    front->SetRaycastTarget(true);

    auto* group = canvas->object().AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    EXPECT_TRUE(HitNames(kCentre).empty()) << "a group that does not block raycasts hides its subtree";
    group->SetBlocksRaycasts(true);

    // Moves the 100 wide image to x 790 to 890, which uncovers the centre.
    front->rectTransform().SetAnchoredPosition({300, 0});
    EXPECT_EQ(HitNames(kCentre), (Names{"Back"})) << "moved away";
    EXPECT_EQ(HitNames({kCentre.x + 300, kCentre.y}).front(), "Front");
    front->object().SetActive(false);
    EXPECT_EQ(HitNames({kCentre.x + 300, kCentre.y}), (Names{"Back"}));
    Object::Destroy(&back->object());
    // Destruction takes effect with the frame, so this step is needed before the hit list is read.
    // Front is still inactive, which leaves nothing at the centre.
    w.ui.StepFrame();
    EXPECT_TRUE(HitNames(kCentre).empty()) << "a destroyed graphic is gone from the hit list";
}

TEST(RaycastTest, CanvasRaycasterSeesOnlyItsOwnCanvas) {
    UiWorld w;
    Canvas* a = MakeCanvas("A", 0);
    Canvas* b = MakeCanvas("B", 1);
    MakeImage(&a->object(), "InA", {0, 0}, {100, 100});
    MakeImage(&b->object(), "InB", {0, 0}, {100, 100});
    std::vector<RaycastResult> hits;
    // Canvas B lies above at the same point, so a query over the whole scene would also return
    // InB; asking one raycaster must not.
    a->object().GetComponent<GraphicRaycaster>()->Raycast(kCentre, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject->name(), "InA");
    EXPECT_EQ(hits[0].sortingOrder, 0);
}

TEST(RaycastTest, PaddingWidensWhereAGraphicTakesHitsButNotPastAMask) {
    struct Case {
        const char* name;
        Vec2 padding;
        Vec2 at;  // offset from the centre of a 100 x 60 face
        bool hit;
    };
    // Padding is added to each side, so {16, 36} widens the half size from 50 x 30 to 66 x 66: 65
    // hits and 68 misses. Were a padding of -20 applied, the half size would be 30 x 10 and {45,
    // 25} would miss.
    const Case cases[] = {
        {"no padding: just past the right edge", {0, 0}, {52, 0}, false},
        {"padding reaches past the right edge", {16, 36}, {65, 0}, true},
        {"and past the left", {16, 36}, {-65, 0}, true},
        {"and above", {16, 36}, {0, 65}, true},
        {"and below", {16, 36}, {0, -65}, true},
        {"but no further", {16, 36}, {0, 68}, false},
        {"a negative padding shrinks nothing", {-20, -20}, {45, 25}, true},
        {"a negative padding grows nothing", {-20, -20}, {52, 0}, false},
    };
    for (const auto& c : cases) {
        UiWorld w;
        Canvas* canvas = MakeCanvas("Canvas");
        Image* face = MakeImage(&canvas->object(), "Face", {0, 0}, {100, 60});
        face->SetRaycastPadding(c.padding);
        EXPECT_EQ(HitNames({kCentre.x + c.at.x, kCentre.y + c.at.y}).size(), c.hit ? 1u : 0u) << c.name;
    }

    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* viewport = MakeRect(&canvas->object(), "Viewport", {0, 0}, {100, 100});
    viewport->object().AddComponent<RectMask2D>();
    Image* face = MakeImage(&viewport->object(), "Face", {0, 0}, {100, 60});
    // The padded face reaches 30 + 40 = 70 above the centre, but the viewport only 50. So 45 hits
    // thanks to the padding, while 60 is within the padding and still cut off.
    face->SetRaycastPadding({40, 40});
    EXPECT_EQ(HitNames({kCentre.x, kCentre.y + 45}), (Names{"Face"})) << "inside the viewport";
    EXPECT_TRUE(HitNames({kCentre.x, kCentre.y + 60}).empty()) << "the viewport still cuts it";
}
