// Built into every test program whose tests open the phone edition's packaged navigation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/templates/Templates.h"
#include "tests/support/TestEngine.h"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// Such a program links every layer, so every packaged template reads in it. One that does not fails each
// push that meets it on the way to the screen asked for, logging "unknown component type" for a kind of a
// layer the program lacks, and a screen that should open does not.
TEST(PackagedTemplates, EveryOneReadsInAProgramOnThePhoneNavigation) {
    const auto folder = vesko::test::TestEngine::SourceFolder() / "resources" / "templates";
    ASSERT_THAT(vesko::engine::Templates::List(folder), Contains("View/ViewMain"));
    EXPECT_THAT(vesko::engine::Templates::CheckFolder(folder), IsEmpty());
}

}  // namespace
