// Built into every test program whose tests open the clinic edition's packaged navigation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/PackagedTemplates.h"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// The clinic's start scene and its navigation name only the clinic's screens and the stock ones, so a program
// that links the clinic's layers reads every template they reach; one it cannot read fails each push that
// meets it on the way to the screen asked for.
TEST(PackagedTemplates, EveryOneTheClinicStartReachesReadsInThisProgram) {
    const vesko::test::ReachedTemplates reached = vesko::test::ReachFrom("Start/ClinicStartScene");
    EXPECT_THAT(reached.unreadable, IsEmpty());
    // The navigation, its screens, popups and overlays.
    for (const char* path : {"NavigationH", "View/ViewReportH", "Popup/PopupDefault", "Popup/PopupAlert"})
        EXPECT_THAT(reached.read, Contains(path));
}

}  // namespace
