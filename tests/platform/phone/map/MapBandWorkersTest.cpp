#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/phone/map/MapBandWorkers.h"

using vesko::phone::MapBandWorkers;

// Every band runs exactly once per run, however the bands are shared out, run after run; with no
// helpers, or one band, all runs on the caller.
TEST(MapBandWorkersTest, EveryBandRunsOnceInEveryRun) {
    struct Case {
        const char* name;
        int helpers;
        int bands;
    };
    const Case cases[] = {
        {"three helpers, many bands", 3, 30},
        {"more helpers than bands", 3, 2},
        {"one band", 3, 1},
        {"no helpers", 0, 17},
        {"no bands", 2, 0},
    };
    for (const auto& c : cases) {
        MapBandWorkers workers(c.helpers);
        for (int run = 0; run < 50; ++run) {
            std::vector<std::atomic<int>> ran(static_cast<size_t>(c.bands));
            workers.Run(c.bands, [&](int a_band) { ran[static_cast<size_t>(a_band)].fetch_add(1); });
            for (int b = 0; b < c.bands; ++b) {
                ASSERT_EQ(ran[b].load(), 1) << c.name << ", run " << run << ", band " << b;
            }
        }
        if (c.helpers == 0 || c.bands <= 1) {
            EXPECT_EQ(workers.helpers(), 0) << c.name;
        }
    }
}

// A run returns only when every band has ended, so what the bands wrote is all there.
TEST(MapBandWorkersTest, ARunReturnsAfterItsLastBand) {
    MapBandWorkers workers(3);
    std::vector<int> rows(64 * 40, 0);
    for (int run = 1; run <= 20; ++run) {
        workers.Run(40, [&](int a_band) {
            for (int i = 0; i < 64; ++i) rows[static_cast<size_t>(a_band) * 64 + i] = run;
        });
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i], run) << "run " << run << ", row " << i;
        }
    }
}
