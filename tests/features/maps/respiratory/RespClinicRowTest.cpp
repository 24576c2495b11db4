/*
 * Checks the functions that turn a clinic row into what the screens use: the number to dial, the
 * hours, the position and distance, the directions link and the options of a query. No screen or
 * server is set up. Each test builds its rows from text members, and leaves a member out to test
 * absence.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "features/maps/respiratory/RespClinicRow.h"

using namespace vesko;

namespace {

using Members = std::vector<std::pair<const char*, std::string>>;

// Starts from an empty JSON object, so a key that is not listed is really missing from the row.
HKeyValueDataNode::Ptr RowOf(const Members& a_members) {
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
    for (const auto& [key, value] : a_members) row->SetChild(key, value);
    return row;
}

}  // namespace

// The text is cut at the first '~', comma, space or line break, whichever comes first: "02-1~3,4
// 5" ends at the '~'. A hyphen does not cut. Leading space is not skipped, so " 02-1" gives no
// number at all.
TEST(RespClinicRowTest, TheNumberDialledIsThePhoneTextsFirstPart) {
    const struct {
        const char* phone;
        const char* dial;
    } cases[] = {
        {"02-1~3", "02-1"},
        {"02-1, 02-2", "02-1"},
        {"02-1,02-2", "02-1"},
        {" 02-1", ""},
        {"02-1\n02-2", "02-1"},
        {"   ", ""},
        {"", ""},
        {"02-1 (내선 3)", "02-1"},
        {"02-1~3,4 5", "02-1"},
        {"031-123-4567", "031-123-4567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        EXPECT_EQ(resp::DialNumber(*RowOf({{"phone", c.phone}})), c.dial);
    }
    EXPECT_EQ(resp::DialNumber(*RowOf({})), "") << "no phone member";
}

// day1 to day7 give Monday to Sunday, with no line break after the last. Values go in untouched:
// "null" stays, and the two spaces of day7 follow the label's own space, making three. The missing
// day4 keeps its label, and day8 does not appear.
TEST(RespClinicRowTest, HoursAreSevenWeekdayLinesAsReceived) {
    const HKeyValueDataNode::Ptr row = RowOf({{"day1", "09:00~18:00"},
                                              {"day2", "null"},
                                              {"day3", ""},
                                              {"day5", "휴진"},
                                              {"day6", "09:00~13:00"},
                                              {"day7", "  "},
                                              {"day8", "공휴일 휴진"}});
    EXPECT_EQ(
        resp::HoursText(*row),
        "월요일 09:00~18:00\n화요일 null\n수요일 \n목요일 \n금요일 휴진\n토요일 09:00~13:00\n일요일   ");
    EXPECT_EQ(resp::HoursText(*RowOf({})), "월요일 \n화요일 \n수요일 \n목요일 \n금요일 \n토요일 \n일요일 ");
}

// The word null is ignored inside a value, so "37.5null" reads as 37.5, but what remains must be a
// finite number to its end: "37.5x" and "nan" fail. One bad member voids the pair, so Latitude
// gives 0 for a good "37.5" beside a bad longitude.
TEST(RespClinicRowTest, APositionNeedsTwoNumbers) {
    const struct {
        const char* lat;
        const char* lng;
        bool has;
        double latitude, longitude;
    } cases[] = {
        {"37.5", "127.25", true, 37.5, 127.25},
        {"null", "127", false, 0, 0},
        {"", "127", false, 0, 0},
        {"37.5", "nullnull", false, 0, 0},
        {"north", "127", false, 0, 0},
        {"37.5x", "127", false, 0, 0},
        {"nan", "127", false, 0, 0},
        {"37.5null", "127null", true, 37.5, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " / " + c.lng);
        const HKeyValueDataNode::Ptr row = RowOf({{"latitude", c.lat}, {"longitude", c.lng}});
        EXPECT_EQ(resp::Position(*row).has_value(), c.has);
        EXPECT_DOUBLE_EQ(resp::Latitude(*row), c.latitude);
        EXPECT_DOUBLE_EQ(resp::Longitude(*row), c.longitude);
    }
    EXPECT_FALSE(resp::Position(*RowOf({{"latitude", "37.5"}})).has_value()) << "no longitude member";
}

// The points differ only by 0.0111 degrees of latitude, at about 111 km a degree some 1.23 km,
// shown with one decimal.
TEST(RespClinicRowTest, DistanceTextFromThePointToTheRow) {
    const HKeyValueDataNode::Ptr row = RowOf({{"latitude", "37.540908"}, {"longitude", "126.96474"}});
    EXPECT_EQ(resp::DistanceText(37.529808, 126.96474, *row), "1.2km");
    EXPECT_EQ(resp::DistanceText(37.529808, 126.96474, *RowOf({{"latitude", "null"}})), "")
        << "a row without position is not measured from 0, 0";
}

// Numbers keep at most 15 significant digits and lose trailing zeros: 126.123456789012345 stops
// after twelve decimals, and a longitude of "127.0" is written 127. The slash and comma inside the
// name are percent-encoded, since the link itself uses both as separators.
TEST(RespClinicRowTest, GeneralDecimalsAndTheDirectionsLink) {
    const struct {
        double value;
        const char* text;
    } numbers[] = {{37.5, "37.5"},
                   {127, "127"},
                   {-0.25, "-0.25"},
                   {37.52980800000001, "37.529808"},
                   {126.123456789012345, "126.123456789012"},
                   {0, "0"}};
    for (const auto& n : numbers) EXPECT_EQ(resp::GeneralDecimal(n.value), n.text) << n.text;
    const HKeyValueDataNode::Ptr row =
        RowOf({{"name", "연세 소아과/내과, 2층"}, {"latitude", "37.5"}, {"longitude", "127.0"}});
    EXPECT_EQ(
        resp::DirectionsLink("https://map.example.com", *row),
        "https://map.example.com/link/to/"
        "%EC%97%B0%EC%84%B8%20%EC%86%8C%EC%95%84%EA%B3%BC%2F%EB%82%B4%EA%B3%BC%2C%202%EC%B8%B5,37.5,127");
}

// The finder's sort index 0 asks by distance and 1 by name. A quote in the distance text is
// escaped, so it cannot end the JSON string early.
TEST(RespClinicRowTest, OptionsHoldOneMemberEach) {
    EXPECT_EQ(resp::FinderOptions(0), R"({"sort":"distance"})");
    EXPECT_EQ(resp::FinderOptions(1), R"({"sort":"name"})");
    EXPECT_EQ(resp::MapOptions("3"), R"({"distance":"3"})");
    EXPECT_EQ(resp::MapOptions(""), R"({"distance":""})");
    EXPECT_EQ(resp::MapOptions("2\"5"), R"({"distance":"2\"5"})") << "the text stays inside its string";
}
