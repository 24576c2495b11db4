/*
 * Checks a row of page dots kept below a layout object. Setting the page count removes surplus
 * images or adds new ones, and setting the page gives one dot the on sprite and colour and the
 * others the off ones. Only active images count, so a page index is a position among those and not
 * a child index. The sprites come either as handles or as paths resolved by the interface's sprite
 * loader.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/lists/HPageViewInfo.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HPageViewInfo;

namespace {

// Square, so that the width of a rectangle is enough to tell which sprite gave it its size.
SpriteHandle MakeSprite(const std::string& a_strName, int a_nSize) {
    auto s = std::make_shared<Sprite>();
    s->name = a_strName;
    s->width = s->height = a_nSize;
    return s;
}

// A dots layout with that many dots of its own.
struct Dots {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* layout = MakeRect(&canvas->object(), "Dots", {0, 0}, {400, 40});
    HPageViewInfo* info = layout->object().AddComponent<HPageViewInfo>();
    explicit Dots(int a_nDots) {
        info->m_rcLayout.Reset(layout);
        for (int i = 0; i < a_nDots; ++i)
            MakeImage(&layout->object(), "Dot" + std::to_string(i), {0, 0}, {10, 10});
    }
    // Lists the direct children in order, so a comparison shows both which dots were kept and
    // where new ones went.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (size_t i = 0; i < layout->object().childCount(); ++i)
            names.push_back(layout->object().GetChild(i)->name());
        return names;
    }
    // Takes a child index, which differs from the page index once an inactive child stands before
    // it.
    Image* Dot(size_t a_i) const { return layout->object().GetChild(a_i)->GetComponent<Image>(); }
};

}  // namespace

TEST(HPageViewInfoTest, PageCountKeepsTheFirstDotsOrAddsOffDots) {
    ScreenWorld w;
    {
        Dots d(5);
        d.info->SetPageCount(3);
        EXPECT_EQ(d.Names(), (std::vector<std::string>{"Dot0", "Dot1", "Dot2"}));
    }
    {
        Dots d(2);
        const SpriteHandle off = MakeSprite("off", 24);
        // The sprites are given before the count, so that the added dots have an off sprite to
        // take. New names count from 1: with two dots present, the third is PageInfo3.
        d.info->SetSprites(MakeSprite("on", 32), off);
        d.info->SetPageCount(4);
        EXPECT_EQ(d.Names(), (std::vector<std::string>{"Dot0", "Dot1", "PageInfo3", "PageInfo4"}));
        Image* added = d.Dot(3);
        EXPECT_EQ(added->sprite(), off);
        EXPECT_TRUE(added->preserveAspect());
        EXPECT_EQ(added->rectTransform().rect().width, 24) << "at the sprite's own size";
        EXPECT_EQ(added->object().localScale(), (Vec3{1, 1, 1}));
    }
    {
        // The layout's own image counts as the first dot, and the layout is never removed.
        Dots d(3);
        // With the three dots this makes four images, so a count of 0 would reach the layout
        // itself if it were treated like the rest.
        d.layout->object().AddComponent<Image>();
        d.info->SetPageCount(0);
        w.StepFrame();
        EXPECT_TRUE(d.Names().empty());
        EXPECT_NE(d.layout->object().GetComponent<Image>(), nullptr);
    }
}

TEST(HPageViewInfoTest, TheCurrentPagesDotIsHighlighted) {
    ScreenWorld w;
    Dots d(4);
    // Children 0, 2 and 3 are left as dots 0, 1 and 2, which is why page 1 lights child 2 below.
    d.Dot(1)->object().SetActive(false);  // inactive images are not dots
    const SpriteHandle on = MakeSprite("on", 32), off = MakeSprite("off", 20);
    d.info->SetSprites(on, off);
    d.info->ColorOn = {1, 0, 0, 1};
    d.info->ColorOff = {0, 0, 1, 1};
    d.info->SetNativeSizeAfterSetSprite = true;
    d.info->SetPage(1);
    EXPECT_EQ(d.Dot(2)->sprite(), on) << "the second active image";
    EXPECT_EQ(d.Dot(2)->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(d.Dot(2)->rectTransform().rect().width, 32);
    for (size_t i : {size_t{0}, size_t{3}}) {
        EXPECT_EQ(d.Dot(i)->sprite(), off) << i;
        EXPECT_EQ(d.Dot(i)->color(), (Color{0, 0, 1, 1})) << i;
        EXPECT_EQ(d.Dot(i)->rectTransform().rect().width, 20) << i;
    }
    // No dot has the position -1, so all three active ones show the off sprite.
    d.info->SetPage(-1);
    for (size_t i : {size_t{0}, size_t{2}, size_t{3}}) EXPECT_EQ(d.Dot(i)->sprite(), off) << i;
    // Three active dots are there already, so none is added or removed and only the kept page is
    // tested.
    d.info->SetPageCount(3);
    EXPECT_EQ(d.info->PageIndex(), -1) << "a new count keeps the page last set";
}

TEST(HPageViewInfoTest, PackagedSpritesComeThroughTheInterfacesLoader) {
    ScreenWorld w;
    Dots d(2);
    const SpriteHandle on = MakeSprite("on", 32), off = MakeSprite("off", 20);
    // Answers for these two paths alone, so the right sprite on a dot shows that the right path
    // was asked for.
    vesko::engine::UiSystem::Current()->SetSpriteLoader([&](std::string_view a_path) -> SpriteHandle {
        return a_path == "Sprites/dot_on.png" ? on : a_path == "Sprites/dot_off.png" ? off : nullptr;
    });
    d.info->m_sprPageImageOn.path = "Sprites/dot_on.png";
    d.info->m_sprPageImageOff.path = "Sprites/dot_off.png";
    // No SetSprites call comes before this: the paths are resolved by the time SetPage returns.
    d.info->SetPage(0);
    EXPECT_EQ(d.Dot(0)->sprite(), on);
    EXPECT_EQ(d.Dot(1)->sprite(), off);
}
