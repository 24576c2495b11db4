#include <gtest/gtest.h>

#include "platform/phone/chart/ChartLabelCache.h"

using vesko::phone::ChartLabelCache;

TEST(ChartLabelCacheTest, ALabelIsLaidOutOnceWhileDrawingsUseIt) {
    ChartLabelCache cache;
    const vesko::engine::TextLayout* first = cache.Get("37.5", 24).layout.get();
    EXPECT_EQ(cache.Get("37.5", 24).layout.get(), first) << "the same drawing";
    cache.EndDrawing();
    EXPECT_EQ(cache.Get("37.5", 24).layout.get(), first) << "the next drawing";
    EXPECT_NE(cache.Get("37.5", 30).layout.get(), first) << "another size";
    EXPECT_NE(cache.Get("37.6", 24).layout.get(), first) << "another text";
    EXPECT_GT(cache.Get("37.5", 30).size.x, cache.Get("37.5", 24).size.x);
}

TEST(ChartLabelCacheTest, ADrawingDropsTheLabelsItDidNotUse) {
    ChartLabelCache cache;
    for (int i = 0; i < 10; ++i) cache.Get(std::to_string(i), 24);
    cache.EndDrawing();
    EXPECT_EQ(cache.size(), 10u);
    cache.Get("3", 24);
    cache.Get("new", 24);
    cache.EndDrawing();
    EXPECT_EQ(cache.size(), 2u);
    cache.EndDrawing();
    EXPECT_EQ(cache.size(), 0u) << "a drawing without labels";
}

TEST(ChartLabelCacheTest, TheLinesOfALabelAreCentredOnEachOther) {
    ChartLabelCache cache;
    const ChartLabelCache::Label& label = cache.Get("12-01\n0:00", 24);
    EXPECT_EQ(label.layout->lineCount(), 2);
    EXPECT_EQ(label.layout->style().width, label.size.x + 1) << "laid out as wide as its widest line";
    EXPECT_EQ(cache.Get("0:00", 24).layout->style().width, -1) << "one line is not wrapped";
}
