/*
 * Drives the hospital detail screen through its UI and checks what is shown, what is stored and
 * which addresses reach the system opener. A test takes a base row with some members replaced,
 * opens the detail on it, taps parts or calls handlers, then steps frames until the effect can be
 * read. Where a table of rows runs through the screen, each pass closes the detail before the next
 * one opens, because the open view is looked up through a static current(). Photos come from a
 * loopback server whose replies the tests script, including a missing picture and one held back
 * until after the detail has closed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/maps/hospital/HospitalRow.h"
#include "features/maps/hospital/ViewHospitalMap.h"
#include "framework/core/data/HParams.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Config.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/maps/detail/HospitalDetailFixture.h"

using namespace vesko;
using vesko::test::Members;

namespace {

// Adds the photo helpers to the shared detail fixture. A test scripts a picture first, opens a
// detail whose photoUrls name it, waits on the count, and only then reads the placed objects.
class ViewHospitalInfoTest : public vesko::test::HospitalDetailFixture {
protected:
    // A PNG of the size, served by the loopback server under the path.
    void ServePicture(const std::string& a_strPath, int a_nWidth, int a_nHeight) {
        // The picture is really encoded, so the loader has to decode it and the size it finds is
        // the one given here. Tests that check proportions depend on that.
        std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::Create(a_nWidth, a_nHeight);
        const std::vector<uint8_t> png = texture->EncodeToPng();
        server.loopback().Reply(a_strPath, {200, std::string(png.begin(), png.end()), "image/png"});
    }
    // Until the photo task has gone through every entry (the area's copies beyond the template).
    void WaitPhotos(HospitalDetail* a_detail, int a_nCount) {
        // A wait that runs out is not reported here, so callers follow it with their own assertion
        // on the photos.
        world.StepUntil([&] { return a_detail->PhotoCount() >= a_nCount; });
        // The count can reach its target while entries are still left in the list. The extra
        // frames let a wrongly placed later one appear before the caller counts.
        ui.StepFrames(4);
    }
    // Child 0 of the area is the template that copies are made from, so the walk starts at 1. A
    // missing area, or one holding just the template, gives an empty list.
    static std::vector<engine::Object*> Photos(HospitalDetail* a_detail) {
        std::vector<engine::Object*> photos;
        engine::Object* area = Part(a_detail, "PhotoArea");
        for (size_t i = 1; area && i < area->childCount(); ++i) photos.push_back(area->GetChild(i));
        return photos;
    }
};

}  // namespace

TEST_F(ViewHospitalInfoTest, TextsAndMarksOfTheRow) {
    using Shown = std::vector<std::pair<const char*, bool>>;
    using Texts = std::vector<std::pair<const char*, std::string>>;
    // One row and what the screen must make of it. texts and shown name only the parts the case is
    // about, so an empty list means nothing beyond the common checks. dial is the number the call
    // button would use, which can differ from the number displayed.
    struct Case {
        const char* name;
        Members row;
        Texts texts;
        Shown shown;
        const char* dial;
    };
    // The placeholder expected where a row has no remark, no hours or no known department.
    const std::string dash = hospital::kGreyDash;
    // Some rows differ in small ways on purpose. "02-123-4567~8" is displayed whole but dialled
    // without "~8". The time "900" has three digits and must come out as 09:00. A flagCheck of
    // lower-case "y" does not count as set. A memo of "null" is treated as empty. flagD015 adds no
    // text next to two known departments and leaves the dash when alone. flagCol and flagDrive
    // show their marks, yet TextTelNone stays visible, while flagTelNew with flagCheck hides it.
    const Case cases[] = {
        {"remark with a tel element repeating the main number",
         With(BaseRow(), {{"memo", "주말 진료<tel>02-111-2222,031-333-4444</tel>"}}),
         {{"TextExtra", "주말 진료"},
          {"TextNum", "02-111-2222\n031-333-4444"},
          {"TextAddress", "서울시 중구 1"}},
         {{"TextExtra", true}},
         "02-111-2222"},
        {"a suffix after ~",
         With(BaseRow(), {{"dutyTel1", "02-123-4567~8"}}),
         {{"TextNum", "02-123-4567~8"}},
         {},
         "02-123-4567"},
        {"no main number dials the remark's",
         With(BaseRow(), {{"dutyTel1", ""}, {"memo", "<tel>010-9</tel>"}}),
         {{"TextExtra", dash}},
         {},
         "010-9"},
        {"hours 900 to 1800 on Monday",
         With(BaseRow(), {{"dutyTime1s", "900"}, {"dutyTime1c", "1800"}}),
         {{"TextHours",
           "월요일 | 09:00 ~ 18:00\n화요일 | 휴진\n수요일 | 휴진\n목요일 | 휴진\n금요일 | 휴진\n토요일 | "
           "휴진\n일요일 | "
           "휴진\n공휴일 | 휴진"}},
         {},
         "02-111-2222"},
        {"no hours, no departments", BaseRow(), {{"TextHours", dash}, {"TextDept", dash}}, {}, "02-111-2222"},
        {"departments in table order",
         With(BaseRow(), {{"flagD013", "Y"}, {"flagD002", "Y"}, {"flagD015", "Y"}}),
         {{"TextDept", "소아청소년과|이비인후과"}},
         {},
         "02-111-2222"},
        {"an unknown department only",
         With(BaseRow(), {{"flagD015", "Y"}}),
         {{"TextDept", dash}},
         {},
         "02-111-2222"},
        {"full telephone consultation",
         With(BaseRow(), {{"flagTel", "4"}}),
         {{"Flag01Text", "전화진료"}},
         {{"Flag01", true}, {"TextTelNone", false}, {"TelSL01", true}},
         "02-111-2222"},
        {"limited telephone consultation",
         With(BaseRow(), {{"flagTel", "3"}}),
         {{"Flag01Text", "제한적 전화진료"}},
         {{"Flag01", true}, {"TextTelNone", false}},
         "02-111-2222"},
        {"no flag",
         With(BaseRow(), {{"flagTel", "2"}, {"flagCheck", "y"}}),
         {},
         {{"Flag00", false}, {"Flag01", false}, {"TextTelNone", true}, {"TelSL01", false}},
         "02-111-2222"},
        {"flags 03 to 05 come after the no-telephone test",
         With(BaseRow(), {{"flagCol", "Y"}, {"flagDrive", "Y"}}),
         {},
         {{"Flag03", true}, {"Flag05", true}, {"TextTelNone", true}, {"TelSL01", false}},
         "02-111-2222"},
        {"flagTelNew counts for the test",
         With(BaseRow(), {{"flagTelNew", "Y"}, {"flagCheck", "Y"}}),
         {},
         {{"Flag00", true}, {"Flag02", true}, {"TextTelNone", false}},
         "02-111-2222"},
        {"an empty remark with flagDep hides it",
         With(BaseRow(), {{"flagDep", "Y"}, {"memo", "null"}}),
         {},
         {{"TextExtra", false}, {"TextToolTipAgent", true}},
         "02-111-2222"},
        {"an empty remark with flagCol hides it",
         With(BaseRow(), {{"flagCol", "Y"}}),
         {},
         {{"TextExtra", false}, {"TextToolTipAgent", false}},
         "02-111-2222"},
        {"an empty remark otherwise shows the dash",
         BaseRow(),
         {{"TextExtra", dash}},
         {{"TextExtra", true}},
         "02-111-2222"},
        {"a report clinic offers the share box",
         With(BaseRow(), {{"flagReport", "Y"}}),
         {},
         {{"BoxLowerBtn3", true}, {"BoxLowerBtn2", false}, {"BtnFindLoad", true}},
         "02-111-2222"},
        {"others the two-button box",
         With(BaseRow(), {{"flagReport", "N"}}),
         {},
         {{"BoxLowerBtn3", false}, {"BoxLowerBtn2", true}},
         "02-111-2222"},
        {"no position hides the directions",
         With(BaseRow(), {{"wgs84Lat", "null"}}),
         {},
         {{"BtnFindLoad", false}},
         "02-111-2222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HospitalDetail* detail = OpenDetail("ViewHospitalInfo", RowOf(c.row));
        // A fatal assertion leaves the whole test, so later cases do not run after a failed open.
        // The text and visibility checks below are non-fatal and report every mismatch of a case.
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(PartText(detail, "TextHospitalName"), "서울 소아과");
        for (const auto& [name, text] : c.texts) EXPECT_EQ(PartText(detail, name), text) << name;
        for (const auto& [name, shown] : c.shown) EXPECT_EQ(PartShown(detail, name), shown) << name;
        // The number is settled on opening, before any tap: the main number if there is one,
        // otherwise the one in the remark's tel element, such as 010-9.
        EXPECT_EQ(detail->m_strTelNumCur, c.dial);
        EXPECT_FALSE(PartShown(detail, "PhotoArea")) << "no photos";
        detail->OnBtnBack();
        ui.StepFrames(3);
        // The next case must not start while this detail is still current, or its checks could
        // read the old screen.
        ASSERT_EQ(ViewHospitalInfo::current(), nullptr);
    }
}

// Switching on appends the hospital at the end, and switching off removes it. From H0,H2 three
// taps give H0,H2,H1, then H0,H2, then H0,H2,H1. From H0,H1,H2 two taps give H0,H2, then H0,H2,H1.
// Both cases therefore end in the same list, with H1 present once.
TEST_F(ViewHospitalInfoTest, TogglingTheFavouriteLeavesTheHospitalOnceAtTheEnd) {
    // taps must be odd when startsOn is false and even when it is true, since the checks after the
    // loop expect the toggle to end up on.
    struct Case {
        const char* name;
        std::vector<const char*> before;
        bool startsOn;
        int taps;
    };
    const Case cases[] = {
        {"on, off, on", {"H0", "H2"}, false, 3},
        {"a favourite in the middle off and on", {"H0", "H1", "H2"}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The favourites outlive a single detail, so what the previous case left has to go before
        // this one's starting list is built.
        favorites().Clear();
        // These names differ from the row's dutyName. In the second case H1 starts as "병원 H1", so
        // finding "서울 소아과" later proves that switching on again stored the name from the row.
        for (const char* hpid : c.before) favorites().SetChild(hpid, std::string("병원 ") + hpid);
        HospitalDetail* detail = OpenDetail("ViewHospitalInfo", RowOf(BaseRow()));
        ASSERT_NE(detail, nullptr);
        ToggleButton* toggle = detail->ToggleButtons["ToggleFavorite"];
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->On(), c.startsOn);
        EXPECT_EQ(favorites().Count(), static_cast<int>(c.before.size())) << "opening changes nothing";
        // The part to tap depends on the current state, On while on and Off while off, so the
        // state is read again before each tap.
        for (int i = 0; i < c.taps; ++i)
            ASSERT_TRUE(ui.Tap(*(toggle->On() ? Part(detail, "On") : Part(detail, "Off"))));
        ui.StepFrames(2);
        EXPECT_TRUE(toggle->On());
        EXPECT_EQ(vesko::hospital::JoinedHpids(favorites()), "H0,H2,H1");
        const HKeyValueDataNode* stored = favorites().FindChild("H1");
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Value(), "서울 소아과");
        // Reads the list back through the data cache as well, so a change made only to the list in
        // memory would not pass.
        EXPECT_EQ(vesko::hospital::JoinedHpids(AppData::current().DataCache.GetHospitalFavorites(true)),
                  "H0,H2,H1")
            << "stored in the diary";
        detail->OnBtnBack();
        ui.StepFrames(3);
    }
}

TEST_F(ViewHospitalInfoTest, CallDirectionsAndCorrectionFormGoToTheSystemOpener) {
    // Both values need work before they fit in an address. The call must drop everything from the
    // space on, giving tel:02-1. In the directions link the name's space becomes %20 and its slash
    // %2F, so the slash cannot split the path.
    HKeyValueDataNode::Ptr row =
        RowOf(With(BaseRow(), {{"dutyName", "서울 소아과/2"}, {"dutyTel1", "02-1 내선"}}));
    HospitalDetail* detail = OpenDetail("ViewHospitalInfo", row);
    ASSERT_NE(detail, nullptr);
    engine::LogCapture log;
    // Empty settings open nothing.
    ASSERT_TRUE(TapPart(detail, "BtnFindLoad"));
    ASSERT_TRUE(TapPart(detail, "BtnRequestModify"));
    // The log names the missing setting for each button, which shows that both taps reached their
    // handlers and were not simply lost.
    EXPECT_TRUE(log.Contains("URL_DIRECTIONS is not set"));
    EXPECT_TRUE(log.Contains("URL_REQUEST_MODIFY_FORM is not set"));
    detail->OnBtnBack();
    ui.StepFrames(3);
    Reconfigure({{"URL_DIRECTIONS", "https://map.example.com"},
                 {"URL_REQUEST_MODIFY_FORM", "https://forms.example.com/modify"}});
    detail = OpenDetail("ViewHospitalInfo", row);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(TapPart(detail, "BtnTel"));
    // The opened addresses accumulate, so a count of one after the first call also proves that the
    // two taps made with empty settings opened nothing.
    ASSERT_EQ(Opened(1).size(), 1u);
    ASSERT_TRUE(TapPart(detail, "BtnFindLoad"));
    // Checking the count between taps ties each address to its button and fixes the order that the
    // final comparison relies on.
    ASSERT_EQ(Opened(2).size(), 2u);
    ASSERT_TRUE(TapPart(detail, "BtnRequestModify"));
    EXPECT_EQ(Opened(3),
              (std::vector<std::string>{"tel:02-1",
                                        "https://map.example.com/link/to/"
                                        "%EC%84%9C%EC%9A%B8%20%EC%86%8C%EC%95%84%EA%B3%BC%2F2,37.5,127",
                                        "https://forms.example.com/modify"}));
}

// The row has no main number, and its remark offers none to fall back on.
TEST_F(ViewHospitalInfoTest, NoNumberToDialOpensNothing) {
    HospitalDetail* detail = OpenDetail("ViewHospitalInfo", RowOf(With(BaseRow(), {{"dutyTel1", ""}})));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(TapPart(detail, "BtnTel"));
    Reconfigure({{"URL_REQUEST_MODIFY_FORM", "https://forms.example.com/modify"}});
    ASSERT_TRUE(TapPart(detail, "BtnRequestModify"));
    // That nothing was dialled is shown indirectly. The form is tapped after the call button, so a
    // tel: address would stand in this list ahead of the form's.
    EXPECT_EQ(Opened(1), (std::vector<std::string>{"https://forms.example.com/modify"}));
}

TEST_F(ViewHospitalInfoTest, TheShareButtonHandsTheSameRowToReportSharing) {
    // flagReport has to be "Y", because the box holding the share button is offered only for such
    // rows.
    HKeyValueDataNode::Ptr row = RowOf(With(BaseRow(), {{"flagReport", "Y"}}));
    HospitalDetail* detail = OpenDetail("ViewHospitalInfo", row);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(TapPart(detail, "BtnShare"));
    ASSERT_EQ(stubs.Count("ViewReportShare"), 1);
    const HParams& bag = stubs.Last("ViewReportShare")->bag();
    const HKeyValueDataNode::Ptr* shared = bag.TryGet<HKeyValueDataNode::Ptr>("DataItem");
    // TryGet gives a pointer to the stored handle, null when the bag has no such entry, so this
    // must hold before the handle is followed.
    ASSERT_NE(shared, nullptr);
    // Compares addresses, not contents: a copy of the row with equal members would fail.
    EXPECT_EQ(shared->get(), row.get()) << "the same row object";
    EXPECT_EQ((*shared)->FindChild("hpid")->Value(), "H1");
    EXPECT_EQ((*shared)->FindChild("dutyName")->Value(), "서울 소아과");
}

// The map opened first starts at 36, 128, which matches no expected position. A button that merely
// returned to that map could not pass.
TEST_F(ViewHospitalInfoTest, MapButtonsReplaceTheOpenMapWithOneAtTheHospital) {
    struct Case {
        const char* name;
        const char* button;
        Members row;
        // Where the new map starts: the hospital, or without a position the finders' default.
        double lat, lng;
    };
    // Both "null" and an empty string count as no position. The default is written with float
    // literals because floats near 127 lie about 7.6e-6 apart, more than the 1e-6 tolerance used
    // below, so plain double literals could miss the value.
    const Case cases[] = {
        {"two-button box", "BtnShowMap", BaseRow(), 37.5, 127.0},
        {"share box", "BtnShowMap2", With(BaseRow(), {{"flagReport", "Y"}}), 37.5, 127.0},
        {"no position", "BtnShowMap", With(BaseRow(), {{"wgs84Lat", "null"}, {"wgs84Lon", ""}}), 37.529808f,
         126.96474f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nav->PushView("ViewHospitalMap", HParams().SetDouble("Lat", 36.0).SetDouble("Lng", 128.0));
        ASSERT_TRUE(world.StepUntil([] { return ViewHospitalMap::current() != nullptr; }));
        // The reference reads as null once the map is destroyed, which is how the wait below
        // learns that the old one is gone. A raw pointer would keep its value.
        const engine::Ref<ViewHospitalMap> old(ViewHospitalMap::current());
        HospitalDetail* detail = OpenDetail("ViewHospitalInfo", RowOf(c.row));
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(TapPart(detail, c.button));
        ASSERT_TRUE(world.StepUntil([&] {
            // The start position is set separately from the view becoming current, so both are
            // awaited before it is dereferenced. The order of the tests keeps a null current view
            // from being followed.
            return old.Get() == nullptr && ViewHospitalMap::current() &&
                   ViewHospitalMap::current()->m_initLatLng;
        })) << "the old map is gone and a new one has its start";
        const phone::LatLng start = *ViewHospitalMap::current()->m_initLatLng;
        EXPECT_NEAR(start.lat, c.lat, 1e-6);
        EXPECT_NEAR(start.lng, c.lng, 1e-6);
        // The map and the detail both have to be gone before the next pass, which waits for a
        // current map and would otherwise be satisfied by this one.
        nav->PopView("ViewHospitalMap", true);
        detail->OnBtnBack();
        ASSERT_TRUE(
            world.StepUntil([] { return !ViewHospitalMap::current() && !ViewHospitalInfo::current(); }));
    }
}

// The detail may already be gone when the opening helper returns, so its result is ignored and
// current() is checked instead.
TEST_F(ViewHospitalInfoTest, OpenedWithoutARowItClosesAtOnce) {
    // Capturing starts before the opening, since the message is written while the view opens.
    engine::LogCapture log;
    OpenDetail("ViewHospitalInfo", nullptr);
    ui.StepFrames(3);
    EXPECT_EQ(ViewHospitalInfo::current(), nullptr);
    EXPECT_TRUE(log.Contains("opened without DataItem"));
}

TEST_F(ViewHospitalInfoTest, PhotosLoadFromTheWebOnlyAtTheAreasWidth) {
    ServePicture("/photo/a.png", 40, 20);
    ServePicture("/photo/b.png", 30, 30);
    const std::string good = server.loopback().Url("/photo/a.png");
    const std::string missing = server.loopback().Url("/photo/missing.png");
    // The local file really exists and holds a valid picture. If either local entry were read, a
    // second photo would appear, so its absence cannot be put down to a bad file.
    const std::filesystem::path local = world.engine.te().dataFolder() / "local.png";
    {
        std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::Create(8, 8);
        const std::vector<uint8_t> png = texture->EncodeToPng();
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the detail opens.
        std::ofstream(local, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    engine::LogCapture log;
    HospitalDetail* detail =
        OpenDetail("ViewHospitalInfo",
                   RowOf(With(BaseRow(), {{"photoUrls", missing + ",abcd,file://" + local.string() + "," +
                                                            local.string() + "," + good + ",null"}})));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(PartShown(detail, "TextPhotoArea"));
    EXPECT_TRUE(PartShown(detail, "PhotoArea"));
    // Of the six entries only a.png can be placed. It comes after the missing, short and local
    // ones, with just "null" behind it.
    WaitPhotos(detail, 1);
    ASSERT_EQ(Photos(detail).size(), 1u) << "the failed one skipped, the short and the local ones never read";
    EXPECT_TRUE(log.Contains("missing.png did not load"));
    engine::Object* photo = Photos(detail)[0];
    const float areaWidth = engine::RectTransform::Of(*Part(detail, "PhotoArea"))->rect().width;
    // Without this check a layout that had not run would compare zero with zero below and pass.
    EXPECT_GT(areaWidth, 0);
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(*photo)->rect().width, areaWidth);
    // The picture is 40 by 20, so at the area's full width its height is 20/40 of that width.
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(*photo)->rect().height, areaWidth / 2);

    // A tap hands the picture, saved as a file, to the system's viewer.
    ASSERT_TRUE(ui.Tap(*photo));
    const std::vector<std::string> opened = Opened(1);
    ASSERT_EQ(opened.size(), 1u);
    // The picture was served as PNG, so the extension shows that the viewer gets a newly written
    // file and not the original address.
    EXPECT_EQ(std::filesystem::path(opened[0]).extension(), ".jpg") << opened[0];
    EXPECT_TRUE(std::filesystem::exists(opened[0])) << "the picture saved for the viewer";
}

// Calls PlacePhoto directly with bare sprites, because a served picture cannot have a zero side.
TEST_F(ViewHospitalInfoTest, APictureWithoutSizeIsSkipped) {
    HospitalDetail* detail =
        OpenDetail("ViewHospitalInfo", RowOf(With(BaseRow(), {{"photoUrls", "http://x/p"}})));
    ASSERT_NE(detail, nullptr);
    struct Case {
        const char* name;
        int width, height;
        bool placed;
    };
    const Case cases[] = {{"no width", 0, 10, false}, {"no height", 10, 0, false}, {"a size", 10, 5, true}};
    for (const Case& c : cases) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->width = c.width;
        sprite->height = c.height;
        EXPECT_EQ(detail->PlacePhoto("http://x/p", sprite), c.placed) << c.name;
    }
    // Only the 10 by 5 sprite counts; the two refused ones must leave the count untouched.
    EXPECT_EQ(detail->PhotoCount(), 1);
}

// Opens the mask view through the same helper and type as the hospital one. The row carries
// flagReport and a phone remark, so that what this screen ignores and what it shares both become
// visible.
TEST_F(ViewHospitalInfoTest, TheMaskDetailIsTheSameScreenWithItsOwnHoursAndFewerParts) {
    HKeyValueDataNode::Ptr row = RowOf(With(BaseRow(), {{"dutyTime1s", "0930"},
                                                        {"dutyTime1c", "1800"},
                                                        {"flagReport", "Y"},
                                                        {"flagTel", "3"},
                                                        {"memo", "마스크<tel>031-1</tel>"}}));
    HospitalDetail* detail = OpenDetail("ViewMaskInfo", row);
    ASSERT_NE(detail, nullptr);
    // Compares Monday only, the text before the first line break. "0930" becomes 오전9시 30분, while
    // "1800" becomes 오후6시 with the zero minutes left out.
    EXPECT_EQ(PartText(detail, "TextHours").substr(0, PartText(detail, "TextHours").find('\n')),
              "월요일 | 오전9시 30분~오후6시");
    EXPECT_EQ(PartText(detail, "TextExtra"), "마스크");
    EXPECT_EQ(PartText(detail, "TextNum"), "02-111-2222\n031-1");
    EXPECT_EQ(PartText(detail, "Flag01Text"), "제한적 전화진료");
    // With flagReport "Y" the hospital detail would switch to BoxLowerBtn3. This screen does not
    // make that choice.
    EXPECT_TRUE(PartShown(detail, "BoxLowerBtn2")) << "left as the template has it";
    EXPECT_EQ(Part(detail, "ToggleFavorite"), nullptr);
    EXPECT_EQ(Part(detail, "BtnShare"), nullptr);
    favorites().SetChild("X", "x");
    // There is no toggle to tap here, so the handler is called directly. It must do nothing, even
    // though the list already holds another entry.
    detail->OnToggleFavorite(true);
    EXPECT_FALSE(favorites().ContainsKey("H1")) << "no favourites here";
    ASSERT_TRUE(TapPart(detail, "BtnShowMap"));
    ASSERT_TRUE(world.StepUntil(
        [] { return ViewHospitalMap::current() && ViewHospitalMap::current()->m_initLatLng; }));
    EXPECT_NEAR(ViewHospitalMap::current()->m_initLatLng->lat, 37.5, 1e-6) << "the hospital map at the row";
}

TEST_F(ViewHospitalInfoTest, ARowWithoutIdentifierIsNeverKept) {
    HospitalDetail* detail = OpenDetail("ViewHospitalInfo", RowOf(With(BaseRow(), {{"hpid", ""}})));
    ASSERT_NE(detail, nullptr);
    // The toggle starts off, so the Off part is the one that takes the tap and asks for the
    // favourite to be added.
    ASSERT_TRUE(TapPart(detail, "Off"));
    EXPECT_EQ(favorites().Count(), 0) << "no entry under an empty key";
}

TEST_F(ViewHospitalInfoTest, APhotoArrivingAfterTheDetailClosedIsNotPlaced) {
    std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::Create(20, 10);
    const std::vector<uint8_t> png = texture->EncodeToPng();
    vesko::test::ScriptedReply held{200, std::string(png.begin(), png.end()), "image/png"};
    // The server keeps this reply back until Release, which lets the detail close while its
    // download is certain to be unfinished.
    held.hold = true;
    server.loopback().Reply("/photo/late.png", held);
    HospitalDetail* detail =
        OpenDetail("ViewHospitalInfo",
                   RowOf(With(BaseRow(), {{"photoUrls", server.loopback().Url("/photo/late.png")}})));
    ASSERT_NE(detail, nullptr);
    // The photo's request goes out from the detail's frame task, so frames step until the server holds it.
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() >= 1; }));
    // Confirms that a transfer is under way before the detail closes; without one the test would
    // prove nothing about late arrivals.
    ASSERT_EQ(HResLoader::DownloadingCount(), 1u) << "the photo's download runs";
    detail->OnBtnBack();
    ui.StepFrames(3);
    ASSERT_EQ(ViewHospitalInfo::current(), nullptr);
    // Starts only after the detail has closed, so messages from its opening cannot spoil the final
    // check.
    engine::LogCapture log;
    // A load of the same address shares the photo's transfer: its answer, after the transfer, the file and
    // the decoding on a worker, is where a load the closed detail had left running would have answered too.
    bool answered = false;
    engine::Spawn(HResLoader::LoadSpriteAsync(server.loopback().Url("/photo/late.png"), true),
                  std::function<void(engine::SpriteHandle)>(
                      [&](engine::SpriteHandle a_sprite) { answered = a_sprite != nullptr; }));
    // The count is still one: closing the detail did not end the transfer, and the second load
    // joined it. Two would mean a separate download, whose answer would say nothing about the
    // first.
    ASSERT_EQ(HResLoader::DownloadingCount(), 1u) << "one transfer for both";
    server.loopback().Release();
    ASSERT_TRUE(world.StepUntil([&] { return answered; })) << "the photo arrived";
    // The closed detail's pointer must not be used any more, so the log is what shows whether it
    // still reacted to the photo.
    EXPECT_FALSE(log.Contains("HospitalDetail")) << "nothing more of the closed detail";
}
