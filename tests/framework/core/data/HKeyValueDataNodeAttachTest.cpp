#include <gtest/gtest.h>

#include "framework/core/data/HKeyValueData.h"

using namespace vesko;

// Moving a node from one tree to another under its own key is how the configuration is merged; the key is
// then a view of the node's own text, longer than any short-string buffer.
TEST(HKeyValueDataNodeAttachTest, ANodeAttachesUnderAViewOfItsOwnKey) {
    HKeyValueData source =
        HKeyValueData::FromJsonString(R"({"REPLACE_LANGUAGE_STRINGS_WITH_A_LONG_KEY":{"a":"1"}})");
    HKeyValueData target;
    const auto child = source[0];
    ASSERT_TRUE(child);
    target.SetChild(child->Key(), child);
    EXPECT_TRUE(target.ContainsKey("REPLACE_LANGUAGE_STRINGS_WITH_A_LONG_KEY"));
    EXPECT_EQ(target.ToJsonString(), R"({"REPLACE_LANGUAGE_STRINGS_WITH_A_LONG_KEY":{"a":"1"}})");
}
