#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/model/ServerValue.h"

using namespace vesko;

// The copies this replaced took "null" out wherever it stood, so that a number or a name holding it read as
// something else; the rows marked "kept" are where they did.
TEST(ServerValueTest, OnlyTheWordNullOrNothingIsNoValue) {
    const struct {
        const char* text;
        std::optional<std::string> value;
    } cases[] = {
        {"null", std::nullopt},
        {"", std::nullopt},
        {"12.5", "12.5"},
        {"12null.5", "12null.5"},      // kept: read as 12.5 before
        {"nullnull", "nullnull"},      // kept: read as "" before
        {"anullbnull", "anullbnull"},  // kept: read as "ab" before
        {"annulled", "annulled"},      // kept: read as "anled" before
        {" null", " null"},            // kept: read as " " before
        {"NULL", "NULL"},
        {"Seoul", "Seoul"},
    };
    for (const auto& c : cases) EXPECT_EQ(ServerValue(c.text), c.value) << c.text;
}

TEST(ServerValueTest, AMemberReadsTheSameWayAndAMissingOneIsNoValue) {
    const HKeyValueDataNode::Ptr row =
        HKeyValueDataNode::CreateFromJsonString(R"({"lat":"null","lng":"127.0null","name":"","json":null})");
    EXPECT_EQ(ServerValue(*row, "lat"), std::nullopt);
    EXPECT_EQ(ServerValue(*row, "lng"), "127.0null");
    EXPECT_EQ(ServerValue(*row, "name"), std::nullopt);
    EXPECT_EQ(ServerValue(*row, "json"), std::nullopt) << "a JSON null";
    EXPECT_EQ(ServerValue(*row, "missing"), std::nullopt);
}
