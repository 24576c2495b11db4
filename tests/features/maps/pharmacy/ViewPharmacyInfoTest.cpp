/*
 * Opens the pharmacy detail on one hand-made row at a time and checks what it shows and what its
 * buttons set off. The hours, the phone number and the coordinates are each run through a table of
 * complete, partial and unusable values. The buttons are followed to their targets: the system
 * opener for calls and directions, and the pharmacy map for the position. Each round closes its
 * detail again, because the view is looked up as the current one and a leftover could be mistaken
 * for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/maps/hospital/ViewHospitalMap.h"
#include "features/maps/pharmacy/ViewPharmacyInfo.h"
#include "features/maps/pharmacy/ViewPharmacyMap.h"
#include "platform/engine/Ref.h"
#include "tests/features/maps/detail/HospitalDetailFixture.h"

using namespace vesko;
using vesko::test::Members;

namespace {

class ViewPharmacyInfoTest : public vesko::test::HospitalDetailFixture {
protected:
    // Returns whatever detail is current after the push, which can be null, so each caller asserts
    // the result.
    HospitalDetail* Open(const HKeyValueDataNode::Ptr& a_row) {
        OpenDetail("ViewPharmacyInfo", a_row);
        return ViewPharmacyInfo::current();
    }
    // The frames let the back step finish before the next detail is opened.
    void Close(HospitalDetail* a_detail) {
        a_detail->OnBtnBack();
        ui.StepFrames(3);
    }
};

TEST_F(ViewPharmacyInfoTest, ShowsTheNameAddressNumberAndTheWeeksHours) {
    struct Case {
        const char* name;
        Members hours;
        std::string text;
    };
    // Tuesday to Friday, which have no hours in the first three cases. Monday, the weekend and the
    // holiday line are written out around it.
    const std::string closedWeek = "화요일 | 휴진\n수요일 | 휴진\n목요일 | 휴진\n금요일 | 휴진\n";
    // 900 is padded to 09:00. With one side missing the other time stands alone, without a tilde.
    // The word null is cut out of a value, so 1300null still gives 13:00. A day without a usable
    // time reads as closed, but when no day has one, as with null and the two-character 12, a
    // single grey dash replaces all eight lines.
    const Case cases[] = {
        {"monday both, three characters",
         {{"dutyTime1s", "900"}, {"dutyTime1c", "1800"}},
         "월요일 | 09:00 ~ 18:00\n" + closedWeek + "토요일 | 휴진\n일요일 | 휴진\n공휴일 | 휴진"},
        {"saturday opening only",
         {{"dutyTime6s", "0900"}},
         "월요일 | 휴진\n" + closedWeek + "토요일 | 09:00\n일요일 | 휴진\n공휴일 | 휴진"},
        {"holiday closing only, null removed",
         {{"dutyTime8s", "null"}, {"dutyTime8c", "1300null"}},
         "월요일 | 휴진\n" + closedWeek + "토요일 | 휴진\n일요일 | 휴진\n공휴일 | 13:00"},
        {"nothing at all", {{"dutyTime1s", "null"}, {"dutyTime1c", "12"}}, "<color=#C9C9C9>-</color>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Members row = BaseRow();
        for (const auto& hour : c.hours) row.push_back(hour);
        HospitalDetail* detail = Open(RowOf(row));
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(PartText(detail, "TextHours"), c.text);
        EXPECT_EQ(PartText(detail, "TextHospitalName"), "서울 소아과");
        EXPECT_EQ(PartText(detail, "TextAddress"), "서울시 중구 1");
        EXPECT_EQ(PartText(detail, "TextNum"), "02-111-2222");
        Close(detail);
    }
}

TEST_F(ViewPharmacyInfoTest, TheNumberShowsWholeAndDialsItsFirstPart) {
    struct Case {
        const char* tel;
        const char* dial;
    };
    // The number is cut at the first tilde, comma, space or line break, so the range 02-1~3 dials
    // 02-1. An empty number stays empty, and one without a separator is dialled whole.
    const Case cases[] = {{"02-1~3", "02-1"},
                          {"02-1, 02-2", "02-1"},
                          {"02-1 02-2", "02-1"},
                          {"02-1\n02-2", "02-1"},
                          {"02-1,02-2", "02-1"},
                          {"", ""},
                          {"031-222-3333", "031-222-3333"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tel);
        HospitalDetail* detail =
            Open(RowOf(With(BaseRow(), {{"dutyTel1", c.tel}, {"memo", "<tel>010-9</tel>"}})));
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(PartText(detail, "TextNum"), c.tel) << "as received, no remark numbers";
        EXPECT_EQ(detail->m_strTelNumCur, c.dial);
        Close(detail);
    }
}

TEST_F(ViewPharmacyInfoTest, TheCallAndDirectionsGoToTheSystemOpener) {
    Reconfigure({{"URL_DIRECTIONS", "https://map.example.com"}});
    HospitalDetail* detail =
        Open(RowOf(With(BaseRow(), {{"dutyName", "온누리약국"}, {"dutyTel1", "02-1~3"}})));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(TapPart(detail, "BtnTel"));
    ASSERT_EQ(Opened(1).size(), 1u);
    ASSERT_TRUE(TapPart(detail, "BtnFindLoad"));
    // The call comes first because the list keeps the order of the taps. The name is
    // percent-encoded as UTF-8, three bytes for each syllable, so the first one becomes %EC%98%A8.
    // Latitude and longitude follow, separated by plain commas, and the longitude is written as
    // 127 without decimals.
    EXPECT_EQ(Opened(2),
              (std::vector<std::string>{"tel:02-1",
                                        "https://map.example.com/link/to/"
                                        "%EC%98%A8%EB%88%84%EB%A6%AC%EC%95%BD%EA%B5%AD,37.5,127"}));
}

TEST_F(ViewPharmacyInfoTest, TheDirectionsButtonNeedsBothCoordinates) {
    struct Case {
        const char* lat;
        const char* lng;
        bool shown;
    };
    // The word null counts as missing just as an empty text does, and one bad coordinate is enough
    // to hide the button.
    for (const Case& c :
         {Case{"37.5", "127.0", true}, Case{"null", "127.0", false}, Case{"37.5", "", false}}) {
        SCOPED_TRACE(std::string(c.lat) + "," + c.lng);
        HospitalDetail* detail = Open(RowOf(With(BaseRow(), {{"wgs84Lat", c.lat}, {"wgs84Lon", c.lng}})));
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(PartShown(detail, "BtnFindLoad"), c.shown);
        Close(detail);
    }
}

TEST_F(ViewPharmacyInfoTest, TheMapButtonReplacesThePharmacyMapAtThePharmacy) {
    struct Case {
        const char* lat;
        // Where the map starts: the pharmacy, or with a latitude of 0 handed over the finders' default.
        double startLat, startLng;
    };
    // An unreadable latitude drops the longitude too: the row still has its own, yet the map
    // starts at both default values.
    for (const Case& c : {Case{"37.5", 37.5, 127}, Case{"null", 37.529808f, 126.96474f},
                          Case{"abc", 37.529808f, 126.96474f}}) {
        SCOPED_TRACE(c.lat);
        // A map at a different place is opened first. If the button kept it instead of replacing
        // it, the start position below would not match.
        nav->PushView(ViewPharmacyInfo::kMapView, HParams().SetDouble("Lat", 36.0).SetDouble("Lng", 128.0));
        ASSERT_TRUE(world.StepUntil([] { return ViewPharmacyMap::current() != nullptr; }));
        const engine::Ref<ViewPharmacyMap> old(ViewPharmacyMap::current());
        HospitalDetail* detail = Open(RowOf(With(BaseRow(), {{"wgs84Lat", c.lat}})));
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(TapPart(detail, "BtnShowMap"));
        // The current map alone would not do, since the old one could still answer. Its reference
        // has to turn null first.
        ASSERT_TRUE(world.StepUntil([&] {
            return !old.Get() && ViewPharmacyMap::current() && ViewPharmacyMap::current()->m_initLatLng;
        })) << "the old map is gone and a new one has its start";
        EXPECT_NEAR(ViewPharmacyMap::current()->m_initLatLng->lat, c.startLat, 1e-6);
        EXPECT_NEAR(ViewPharmacyMap::current()->m_initLatLng->lng, c.startLng, 1e-6);
        EXPECT_EQ(ViewHospitalMap::current(), nullptr) << "never the hospital map";
        // The map lies on top of the detail, so it is removed before the detail's own back step.
        nav->PopView(ViewPharmacyInfo::kMapView, true);
        Close(detail);
        // Both must be gone before the next round, whose first wait would otherwise be met at once
        // by this round's map.
        ASSERT_TRUE(
            world.StepUntil([] { return !ViewPharmacyMap::current() && !ViewPharmacyInfo::current(); }));
    }
}

TEST_F(ViewPharmacyInfoTest, WithoutARowTheDetailCloses) {
    // Without a row there is nothing to show, and the view must leave by itself within a few
    // frames.
    OpenDetail("ViewPharmacyInfo", nullptr);
    ui.StepFrames(3);
    EXPECT_EQ(ViewPharmacyInfo::current(), nullptr);
}

}  // namespace
