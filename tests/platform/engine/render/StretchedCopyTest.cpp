// Stretched pictures are drawn from copies kept at their size on the screen: what the screen shows must be
// what filtering the picture at every draw shows, and the copies must go with their pictures and budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/engine/render/ScaledCopies.h"
#include "platform/engine/render/Sprites.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using vesko::test::RenderWorld;

namespace {

// A picture with detail in every pixel, so that a sample taken a little off shows.
SpriteHandle Photo(int a_nW, int a_nH, SpriteBorder a_border = {}) {
    auto t = Texture2D::Create(a_nW, a_nH, TextureFormat::RGBA32);
    for (int y = 0; y < a_nH; ++y)
        for (int x = 0; x < a_nW; ++x)
            t->SetPixel(x, y,
                        ToColor(Color32{static_cast<uint8_t>((x * 37 + y * 11) % 256),
                                        static_cast<uint8_t>((x * 5 + y * 53) % 256),
                                        static_cast<uint8_t>((x * y) % 256),
                                        static_cast<uint8_t>(x % 7 == 0 ? 128 : 255)}));
    return CreateSprite(*t, {0, 0, static_cast<float>(a_nW), static_cast<float>(a_nH)}, {0.5f, 0.5f}, "photo",
                        a_border);
}

struct Case {
    const char* what;
    Rect rect;
    Image::Type type;
    Color32 color;
};

const Case kCases[] = {
    {"enlarged at a fractional place",
     {10.3f, 20.6f, 137.4f, 91.7f},
     Image::Type::Simple,
     {255, 255, 255, 255}},
    {"reduced a little", {200.5f, 30.25f, 52.f, 40.f}, Image::Type::Simple, {255, 255, 255, 255}},
    {"reduced to a third", {300.f, 30.f, 21.f, 16.f}, Image::Type::Simple, {255, 255, 255, 255}},
    {"tinted and half transparent", {20.7f, 150.2f, 97.f, 70.f}, Image::Type::Simple, {200, 120, 40, 128}},
    {"sliced and stretched", {150.4f, 140.6f, 230.f, 77.3f}, Image::Type::Sliced, {255, 255, 255, 255}},
};

// The whole screen drawn with the copies kept up to the budget.
std::vector<Color32> Draw(size_t a_nBudget, size_t* a_pCopies = nullptr) {
    RenderWorld w(400, 260);
    w.rs.SetStretchedCopyBudget(a_nBudget);
    const SpriteHandle photo = Photo(64, 48, {9, 7, 9, 7});
    for (const Case& c : kCases) {
        Image* image = w.Box(c.what, nullptr, c.rect, c.color);
        image->SetSprite(photo);
        image->SetType(c.type);
    }
    w.te.StepFrame();
    if (a_pCopies) *a_pCopies = w.rs.stretchedCopies();
    std::vector<Color32> pixels;
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 400; ++x) pixels.push_back(w.At(x, y));
    return pixels;
}

TEST(StretchedCopyTest, TheScreenIsWhatFilteringAtEveryDrawShows) {
    size_t kept = 0, keptWithout = 0;
    const std::vector<Color32> copied = Draw(ScaledCopies::kBudgetBytes, &kept);
    const std::vector<Color32> filtered = Draw(0, &keptWithout);
    EXPECT_GE(kept, std::size(kCases));  // a sliced picture keeps one per stretched part
    EXPECT_EQ(keptWithout, 0u);
    ASSERT_EQ(copied.size(), filtered.size());
    int worst = 0, differing = 0;
    for (size_t i = 0; i < copied.size(); ++i) {
        const Color32 a = copied[i], b = filtered[i];
        const int d =
            std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        worst = std::max(worst, d);
        differing += d > 0;
    }
    // The samples are the same; only the fixed-point rounding of where they fall may move one a step or two.
    EXPECT_LE(worst, 2) << differing << " pixels differ";
    EXPECT_LT(differing, static_cast<int>(copied.size()) / 100);
}

TEST(StretchedCopyTest, CopiesGoWithTheirPictureAndStayWithinTheBudget) {
    RenderWorld w(400, 260);
    Image* image = w.Box("Picture", nullptr, {10.5f, 10.5f, 150, 120}, {255, 255, 255, 255});
    image->SetSprite(Photo(64, 48));
    w.te.StepFrame();
    ASSERT_EQ(w.rs.stretchedCopies(), 1u);
    const size_t one = w.rs.stretchedCopyBytes();
    EXPECT_EQ(one, 151u * 121u * 4u);  // the picture's pixels on the screen, edges included

    // Drawn again unchanged or moved by whole pixels, the copy serves.
    image->SetColor({1, 1, 1, 0.99f});
    w.te.StepFrame();
    RenderWorld::Place(&image->object(), {40.5f, 30.5f, 150, 120});
    w.te.StepFrame();
    EXPECT_EQ(w.rs.stretchedCopies(), 1u);

    // Room for one: the next picture's copy puts the older one out.
    w.rs.SetStretchedCopyBudget(one + one / 2);
    Image* other = w.Box("Other", nullptr, {200.25f, 100.25f, 150, 120}, {255, 255, 255, 255});
    other->SetSprite(Photo(32, 32));
    w.te.StepFrame();
    EXPECT_EQ(w.rs.stretchedCopies(), 1u);
    EXPECT_LE(w.rs.stretchedCopyBytes(), one + one / 2);

    // A picture nobody holds takes its copy with it.
    other->SetSprite(nullptr);
    image->SetSprite(nullptr);
    w.te.StepFrame();
    EXPECT_EQ(w.rs.stretchedCopies(), 0u);
    EXPECT_EQ(w.rs.stretchedCopyBytes(), 0u);
}

}  // namespace
