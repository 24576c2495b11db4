/*
 * Checks the clinic detail screen: the texts it takes from a row, the addresses its buttons hand
 * to the system opener, the map it opens and the ways it closes. The row is handed over directly
 * as DataItem, so no finder takes part. That a button opens nothing is shown indirectly: a later
 * tap does open an address, and the recorder must then hold that one line alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/text/Config.h"
#include "platform/engine/Log.h"
#include "tests/features/maps/respiratory/RespClinicFixture.h"

using namespace vesko;

namespace {

class ViewRespHospitalInfoTest : public vesko::test::RespClinicFixture {
protected:
    // The base constructor has already installed the clinic answers once, but they are installed
    // again after each Reconfigure in these tests.
    ViewRespHospitalInfoTest() {
        Reconfigure({{"URL_DIRECTIONS", "https://map.example.com"},
                     {"URL_REQUEST_MODIFY_FORM", "https://forms.example.com/modify"}});
        resp.Install(server);
    }
    // Builds a new row on each call, so a test may change members without affecting another. The
    // phone holds both a range and a second number, and the days mix hours, the word null and
    // missing members.
    static HKeyValueDataNode::Ptr Seoul() {
        return Clinic({{"id", "R1"},
                       {"name", "서울 호흡기 클리닉"},
                       {"address", "서울시 중구 세종대로 1"},
                       {"latitude", "37.5665"},
                       {"longitude", "126.978"},
                       {"phone", "02-111-2222~3, 02-333-4444"},
                       {"day1", "09:00~18:00"},
                       {"day3", "null"},
                       {"day6", "09:00~13:00"}});
    }
};

}  // namespace

TEST_F(ViewRespHospitalInfoTest, ShowsTheClinicAsReceived) {
    ViewRespHospitalInfo* view = OpenInfo(Seoul());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(PartText(view, "TextHospitalName"), "서울 호흡기 클리닉");
    // The missing days keep their label with nothing after it, while the "null" of day3 is shown
    // as it came.
    EXPECT_EQ(PartText(view, "TextHours"),
              "월요일 09:00~18:00\n화요일 \n수요일 null\n목요일 \n금요일 \n토요일 09:00~13:00\n일요일 ");
    EXPECT_EQ(PartText(view, "TextAddress"), "서울시 중구 세종대로 1");
    EXPECT_EQ(PartText(view, "TextNum"), "02-111-2222~3, 02-333-4444");
    // The screen shows the whole phone text but dials only up to the '~', so "~3, 02-333-4444" is
    // dropped.
    EXPECT_EQ(view->m_strTelNumCur, "02-111-2222");
    EXPECT_TRUE(PartShown(view, "BtnFindLoad"));
    EXPECT_FALSE(PartShown(view, "BtnScrollToTop"));
}

TEST_F(ViewRespHospitalInfoTest, TheCallAndFormButtonsOpenTheirAddresses) {
    ViewRespHospitalInfo* view = OpenInfo(Seoul());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(TapPart(view, "BtnTel"));
    // Each address is awaited before the next tap, so the recorded order is the order of the taps.
    ASSERT_EQ(Opened(1).size(), 1u);
    ASSERT_TRUE(TapPart(view, "BtnFindLoad"));
    ASSERT_EQ(Opened(2).size(), 2u);
    ASSERT_TRUE(TapPart(view, "BtnRequestModify"));
    const std::vector<std::string> opened = Opened(3);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "tel:02-111-2222");
    // The name is percent-encoded as UTF-8; latitude and longitude follow it, separated by commas.
    EXPECT_EQ(
        opened[1],
        "https://map.example.com/link/to/"
        "%EC%84%9C%EC%9A%B8%20%ED%98%B8%ED%9D%A1%EA%B8%B0%20%ED%81%B4%EB%A6%AC%EB%8B%89,37.5665,126.978");
    EXPECT_EQ(opened[2], "https://forms.example.com/modify");
}

TEST_F(ViewRespHospitalInfoTest, APhoneThatStartsBlankDialsNothing) {
    for (const char* phone : {" 02-1", "   ", ""}) {
        SCOPED_TRACE(std::string("[") + phone + "]");
        HKeyValueDataNode::Ptr row = Seoul();
        row->SetChild("phone", phone);
        ViewRespHospitalInfo* view = OpenInfo(row);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(PartText(view, "TextNum"), phone);
        EXPECT_EQ(view->m_strTelNumCur, "");
        // The button is still there and takes the tap; only the dialling is left out.
        ASSERT_TRUE(TapPart(view, "BtnTel"));
        view->OnBtnBack();
        ui.StepFrames(3);
    }
    // A last call that does dial: everything before it must have opened nothing.
    ViewRespHospitalInfo* view = OpenInfo(Clinic({{"phone", "02-9"}}));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(TapPart(view, "BtnTel"));
    // Compares the whole list: anything dialled in the loop would stand before this number.
    EXPECT_EQ(Opened(1), (std::vector<std::string>{"tel:02-9"}));
}

// A position counts only as a pair. With latitude "37.5665" and longitude "null" the map starts at
// the default for both, not at the good latitude. The row is handed to the map even then.
TEST_F(ViewRespHospitalInfoTest, AClinicWithoutAPositionHasNoDirectionsAndAMapWithoutStart) {
    // The map starts at the clinic, or without its position at the finders' default (no fix here).
    const struct {
        const char* lat;
        const char* lng;
        bool directions;
        // The default is written as floats widened to double, which is why the start is compared
        // with a tolerance and not for equality.
        double startLat, startLng;
    } cases[] = {
        {"37.5665", "126.978", true, 37.5665, 126.978},
        {"null", "126.978", false, 37.529808f, 126.96474f},
        {"", "126.978", false, 37.529808f, 126.96474f},
        {"37.5665", "null", false, 37.529808f, 126.96474f},
        {"위도", "126.978", false, 37.529808f, 126.96474f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " / " + c.lng);
        HKeyValueDataNode::Ptr row = Seoul();
        row->SetChild("latitude", c.lat);
        row->SetChild("longitude", c.lng);
        ViewRespHospitalInfo* view = OpenInfo(row);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(PartShown(view, "BtnFindLoad"), c.directions);
        ASSERT_TRUE(TapPart(view, "BtnShowMap"));
        // m_initLatLng is an optional that stays empty while a map without a start position waits
        // for a fix, so it must be filled before it is read.
        ASSERT_TRUE(world.StepUntil(
            [] { return ViewRespHospitalMap::current() && ViewRespHospitalMap::current()->m_initLatLng; }));
        ViewRespHospitalMap* map = ViewRespHospitalMap::current();
        EXPECT_NEAR(map->m_initLatLng->lat, c.startLat, 1e-6);
        EXPECT_NEAR(map->m_initLatLng->lng, c.startLng, 1e-6);
        EXPECT_EQ(map->m_dataItem, row) << "the clinic itself";
        // Map first, then the detail under it; the wait makes sure the next case does not meet the
        // old screens through current().
        nav->PopView(ViewRespHospitalInfo::kRespMapView, true);
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil(
            [] { return !ViewRespHospitalMap::current() && !ViewRespHospitalInfo::current(); }));
    }
}

TEST_F(ViewRespHospitalInfoTest, OpenedWithoutARowItClosesAtOnce) {
    // Created before the push, so that it is already listening when the screen logs its reason for
    // closing.
    engine::LogCapture log;
    nav->PushView("ViewRespHospitalInfo");
    ui.StepFrames(4);
    EXPECT_EQ(ViewRespHospitalInfo::current(), nullptr);
    EXPECT_TRUE(log.Contains("opened without DataItem"));
}

TEST_F(ViewRespHospitalInfoTest, UnsetAddressesOpenNothing) {
    Reconfigure({{"URL_DIRECTIONS", ""}, {"URL_REQUEST_MODIFY_FORM", ""}});
    resp.Install(server);
    ViewRespHospitalInfo* view = OpenInfo(Seoul());
    ASSERT_NE(view, nullptr);
    // These two taps must land yet leave no address. The call goes last because Opened(1) returns
    // at the first line it sees, and that line has to be the call's.
    ASSERT_TRUE(TapPart(view, "BtnFindLoad"));
    ASSERT_TRUE(TapPart(view, "BtnRequestModify"));
    ASSERT_TRUE(TapPart(view, "BtnTel"));
    EXPECT_EQ(Opened(1), (std::vector<std::string>{"tel:02-111-2222"})) << "only the call went out";
}

TEST_F(ViewRespHospitalInfoTest, BackButtonAndKeyClose) {
    // Both ways run in the same world with a new detail each time, so the first round must have
    // closed its own before the second starts.
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "BtnBack");
        ViewRespHospitalInfo* view = OpenInfo(Seoul());
        ASSERT_NE(view, nullptr);
        // The back key waits for the frame lock of the screen change, as a user's press comes after it.
        ASSERT_TRUE(world.StepUntil([&] { return !nav->IsViewChangeFrameLocked(); }));
        if (key)
            ui.Key(engine::KeyCode::Escape);
        else
            ASSERT_TRUE(TapPart(view, "BtnBack"));
        ui.StepFrames(4);
        EXPECT_EQ(ViewRespHospitalInfo::current(), nullptr);
    }
}
