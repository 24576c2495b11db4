/*
 * Checks the helpers that turn one facility row into a remark, telephone text, a number to dial, a
 * directions link and photo addresses. Each test goes through a table of cases, builds a row from
 * plain strings and compares the result, so no view or server is needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/maps/hospital/HospitalContact.h"

using namespace vesko;

namespace {

HKeyValueDataNode::Ptr Row(const char* a_szTel, const char* a_szMemo) {
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
    row->SetChild("dutyTel1", a_szTel);
    row->SetChild("memo", a_szMemo);
    return row;
}

}  // namespace

TEST(HospitalContactTest, RemarkTelephoneTextAndNumberToDial) {
    struct Case {
        const char* name;
        const char* tel;
        const char* memo;
        const char* remark;
        const char* phone;
        const char* dial;
    };
    // Numbers in a tel element leave the remark and go below the main number, one per line,
    // without empty ones or a repeat of the main one. In the first case 02-123-4567 is already the
    // main number, so only 02-765-4321 is added. Without a main number the text starts with the
    // line break.
    const Case cases[] = {
        {"a tel element repeating the main number adds the second", "02-123-4567",
         "야간 진료 <tel>02-123-4567,02-765-4321</tel>", "야간 진료 ", "02-123-4567\n02-765-4321",
         "02-123-4567"},
        {"a suffix after ~ is not dialled", "02-123-4567~8", "", "", "02-123-4567~8", "02-123-4567"},
        {"a blank, a comma or a line break ends the number", "02-1 (대표), 02-2", "", "", "02-1 (대표), 02-2",
         "02-1"},
        {"no main number dials the first further one", "", "<tel>031-111-2222</tel>", "", "\n031-111-2222",
         "031-111-2222"},
        {"no number at all dials nothing", "", "주차 가능", "주차 가능", "", ""},
        {"an unclosed element keeps the whole remark", "02-9", "메모 <tel>010-1", "메모 <tel>010-1", "02-9",
         "02-9"},
        {"an empty element is left in the remark", "02-9", "메모<tel></tel>", "메모<tel></tel>", "02-9",
         "02-9"},
        {"\"null\" removed from the remark", "02-9", "null", "", "02-9", "02-9"},
        {"empty further numbers are skipped", "02-9", "<tel>,031-5,</tel>", "", "02-9\n031-5", "02-9"},
    };
    for (const Case& c : cases) {
        const hospital::Contact contact = hospital::ReadContact(*Row(c.tel, c.memo));
        EXPECT_EQ(contact.remark, c.remark) << c.name;
        EXPECT_EQ(contact.phoneText, c.phone) << c.name;
        EXPECT_EQ(contact.dialNumber, c.dial) << c.name;
    }
}

TEST(HospitalContactTest, DirectionsLinkEncodesTheNameAndWritesPlainDecimals) {
    struct Case {
        const char* name;
        const char* dutyName;
        const char* lat;
        const char* lng;
        const char* link;
    };
    // The name is percent-encoded as UTF-8 bytes, including the slash, question mark and hash,
    // which would otherwise change how the link is split. Coordinates are rewritten as numbers,
    // not copied: 127.0 becomes 127, and 0.00001 does not turn into 1e-05.
    const Case cases[] = {
        {"slash and blank", "서울 소아과/2", "37.5", "127.0",
         "https://map.example.com/link/to/%EC%84%9C%EC%9A%B8%20%EC%86%8C%EC%95%84%EA%B3%BC%2F2,37.5,127"},
        {"query and fragment marks", "A?b#c", "37.529808", "126.96474",
         "https://map.example.com/link/to/A%3Fb%23c,37.529808,126.96474"},
        {"tiny values never in exponent form", "X", "0.00001", "-0.25",
         "https://map.example.com/link/to/X,0.00001,-0.25"},
    };
    for (const Case& c : cases) {
        HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
        row->SetChild("dutyName", c.dutyName);
        row->SetChild("wgs84Lat", c.lat);
        row->SetChild("wgs84Lon", c.lng);
        EXPECT_EQ(hospital::DirectionsLink("https://map.example.com", *row), c.link) << c.name;
    }
}

TEST(HospitalContactTest, OnlyWebAddressesOfThePhotosLoad) {
    struct Case {
        const char* name;
        const char* photoUrls;
        std::vector<std::string> addresses;
        bool area;
    };
    const Case cases[] = {
        {"one valid and one of four characters", "http://h/a.png,abcd", {"http://h/a.png"}, true},
        {"in order, either scheme, any case",
         "https://h/1.png,HTTP://h/2.png",
         {"https://h/1.png", "HTTP://h/2.png"},
         true},
        {"local files are never read", "file:///etc/passwd,/data/p.png,content://x/y", {}, true},
        {"\"null\" is no photo", "null", {}, false},
        {"none", "", {}, false},
    };
    for (const Case& c : cases) {
        HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
        row->SetChild("photoUrls", c.photoUrls);
        EXPECT_EQ(hospital::PhotoAddresses(*row), c.addresses) << c.name;
        EXPECT_EQ(hospital::HasPhotoText(*row), c.area) << c.name;
    }
}
