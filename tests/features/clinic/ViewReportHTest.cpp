// The clinic report viewer over a real clinic database seeded as the download writes it, signed in through
// the clinic start against the loopback server: the lists, the search, the report pane, the capture to the
// desktop, the keys, the window and the sign-out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "app/core/model/AppDataFunc.h"
#include "features/clinic/ShareRows.h"
#include "features/home/chart/ChartFeverH.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/capture/CameraCapture.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/media/JpegCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/chart/Chart.h"
#include "platform/phone/chart/ChartWorker.h"
#include "tests/features/clinic/ClinicViewerWorld.h"
#include "tests/support/StartTask.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::AppServer;
using vesko::test::ClinicViewerWorld;
using vesko::test::LoopbackServer;
using vesko::test::ScriptedReply;
using vesko::test::ShareRow;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr const char* kClinic = "A100";
constexpr const char* kOther = "A1000";

std::string Stamp(int a_nMinute) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-%02d %02d:%02d:00", 1 + a_nMinute / 1440, (a_nMinute / 60) % 24,
                  a_nMinute % 60);
    return text;
}

// A report file as the parents' export writes it: the child and n records, newest first, every value a text.
std::string ReportFile(int a_nRecords, const std::string& a_strName = "Mina",
                       const std::string& a_strGender = "1", const std::string& a_strTemp = "38.5",
                       const std::string& a_strUnit = "C") {
    nlohmann::ordered_json list = nlohmann::ordered_json::object();
    for (int i = a_nRecords; i > 0; --i) {
        const std::string id = std::to_string(i);
        list[id] = {{"_id", id},           {"type", "1"},   {"date", Stamp(i * 7)}, {"data_1", a_strTemp},
                    {"data_2", a_strUnit}, {"data_3", "0"}, {"memo", ""},           {"group_id", ""}};
    }
    const nlohmann::ordered_json file{{"BabyInfo",
                                       {{"name", a_strName},
                                        {"birthday", "2025-01-15"},
                                        {"gender", a_strGender},
                                        {"weight", "9.84"},
                                        {"convulsion", "1"},
                                        {"sharedate", "2026-12-10 10:00:00"}}},
                                      {"DataList", list}};
    return file.dump();
}

std::string ShareData(const std::string& a_strUrl, const std::string& a_strTitle = "Cold",
                      const std::string& a_strFrom = "2026-12-01",
                      const std::string& a_strTo = "2026-12-03") {
    return nlohmann::json{{"baby_photo_url", ""},
                          {"start_date", a_strFrom},
                          {"end_date", a_strTo},
                          {"report_title", a_strTitle},
                          {"json_data_url", a_strUrl}}
        .dump();
}

// A JPEG file as RGB rows from the top, read with the codec library itself: our own decoder refuses a
// picture taller than a texture.
struct Jpeg {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int a_nX, int a_nY) const { return rgb.data() + (size_t(a_nY) * width + a_nX) * 3; }
};

Jpeg ReadJpeg(const fs::path& a_path) {
    std::ifstream in(a_path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Jpeg out;
    tjhandle h = tjInitDecompress();
    int subsamp = 0, colorspace = 0;
    if (!bytes.empty() && tjDecompressHeader3(h, bytes.data(), bytes.size(), &out.width, &out.height,
                                              &subsamp, &colorspace) == 0) {
        out.rgb.resize(size_t(out.width) * out.height * 3);
        if (tjDecompress2(h, bytes.data(), bytes.size(), out.rgb.data(), out.width, 0, out.height, TJPF_RGB,
                          0) != 0)
            out = {};
    }
    tjDestroy(h);
    return out;
}

// Pixels of the band of rows that differ by more than a little from the band's first pixel.
int InkIn(const Jpeg& a_picture, int a_nTop, int a_nBottom) {
    int n = 0;
    const uint8_t* ground = a_picture.At(0, a_nTop);
    for (int y = std::max(a_nTop, 0); y < std::min(a_nBottom, a_picture.height); ++y)
        for (int x = 0; x < a_picture.width; ++x) {
            const uint8_t* p = a_picture.At(x, y);
            if (std::abs(p[0] - ground[0]) + std::abs(p[1] - ground[1]) + std::abs(p[2] - ground[2]) > 60)
                ++n;
        }
    return n;
}

class ViewReportHTest : public ::testing::Test {
protected:
    ViewReportHTest() : server(loopback) {
        server.AddClinic({kClinic, "clinic-a", "pw-a", "cred-a"});
        server.AddClinic({"B200", "clinic-b", "pw-b", "cred-b"});
        server.ScriptClinicLaunch(true);
        server.ScriptClinicStatistics(true);
    }
    // Opens the viewer signed in as the clinic, the table seeded with the rows, the lists read again.
    void Open(const std::vector<ShareRow>& a_rows, const char* a_szID = "clinic-a",
              const char* a_szPW = "pw-a") {
        world.emplace(data.Path(), desktop.Path(), server);
        ASSERT_TRUE(world->Start());
        ASSERT_TRUE(world->SignIn(a_szID, a_szPW));
        ASSERT_TRUE(ClinicViewerWorld::Seed(a_rows));
        ClinicViewerWorld::viewer().RefreshList01();
        ASSERT_TRUE(world->Idle());
    }
    // A report file served at the path; its address.
    std::string Serve(const std::string& a_strPath, std::string a_strBody, bool a_bHold = false) {
        loopback.Reply(a_strPath, ScriptedReply{.body = std::move(a_strBody), .hold = a_bHold});
        return loopback.Url(a_strPath);
    }
    ViewReportH& viewer() { return ClinicViewerWorld::viewer(); }
    // Selects the patient and its report at the index; waits for the pane.
    void ShowReport(int a_nBaby, int a_nIndex) {
        viewer().SelectPatient(a_nBaby);
        ASSERT_TRUE(world->Idle());
        ASSERT_LT(a_nIndex, viewer().reports().Count());
        viewer().SelectReport(viewer().reports()[a_nIndex]);
        ASSERT_TRUE(world->Idle());
    }
    int PaneRows() { return static_cast<int>(ClinicViewerWorld::Rows(2).size()); }
    // Two reports of one patient, a hot one and a cool one; the hot one shown.
    void ShowHotOfTwoReports() {
        const std::string hot = Serve("/r/hot.json", ReportFile(60, "Mina", "1", "40.1", "C"));
        const std::string cool = Serve("/r/cool.json", ReportFile(60, "Mina", "1", "35.6", "C"));
        Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(30), ShareData(hot)),
              ClinicViewerWorld::Share(2, kClinic, 7, "Mina", "2025-01-15", 71, Stamp(20), ShareData(cool))});
        ShowReport(7, 0);
    }
    static size_t ObjectsBelow(const engine::Object& a_object) {
        return a_object.GetComponentsInChildren<engine::RectTransform>(true).size();
    }
    // Until the capture's view holds the first rows it copied from the pane.
    bool StepUntilCaptureCopiesRows() {
        return world->process.StepUntil(
            [] { return ObjectsBelow(CameraCapture::current()->View()->object()) > 3; });
    }

    TempDir data;
    TempDir desktop;
    LoopbackServer loopback;
    AppServer server;
    std::optional<ClinicViewerWorld> world;
};

TEST_F(ViewReportHTest, PatientsAreListedOnceAndReportsArePagedByHundredsOfThisClinicOnly) {
    std::vector<ShareRow> rows;
    // Child 7: 150 reports, the newest of all. Child 8: one report shared with this clinic among others.
    for (int i = 0; i < 150; ++i)
        rows.push_back(
            ClinicViewerWorld::Share(1000 + i, kClinic, 7, "Mina", "2025-01-15", 5000 + i, Stamp(10000 - i)));
    rows.push_back(ClinicViewerWorld::Share(2000, std::string("B200,") + kClinic + ",C3", 8, "Jun",
                                            "2023-05-05", 6000, Stamp(100)));
    // Shared only with a clinic whose id starts with this one's, and with an empty or null list.
    rows.push_back(ClinicViewerWorld::Share(2001, kOther, 9, "Other", "2022-02-02", 6001, Stamp(9999)));
    rows.push_back(ClinicViewerWorld::Share(2002, std::string(kOther) + ",B200", 10, "Other2", "2022-02-02",
                                            6002, Stamp(9998)));
    rows.push_back(ClinicViewerWorld::Share(2003, "null", 11, "Nobody", "2022-02-02", 6003, Stamp(9997)));
    Open(rows);

    // The list asks for its next page as long as its rows do not reach its bottom.
    EXPECT_EQ(ClinicViewerWorld::Patients(), (std::vector<std::string>{"7", "8"})) << "each child once";
    EXPECT_TRUE(viewer().atEnd(0));
    ASSERT_EQ(ClinicViewerWorld::Rows(0).size(), 2u);
    EXPECT_NE(ClinicViewerWorld::RowText(*ClinicViewerWorld::Rows(0)[1], "InnerArea/TextUserInfo")
                  .find("Jun\n(8)\n2023-05-05\n"),
              std::string::npos);

    // The reads behind both lists: 100 rows of this clinic a page.
    auto page = [&](ShareRows::Query a_query, int a_nOffset) {
        auto read = vesko::test::StartTask(
            ShareRows::ReadPageAsync(AppDataH::current().dbFever, std::move(a_query), a_nOffset, ""));
        EXPECT_TRUE(world->process.StepUntil([&] { return read->done; }));
        return read->value;
    };
    const ShareRows::Page first = page(ShareRows::Patients(kClinic, ""), 0);
    ASSERT_EQ(first.rows.size(), 100u);
    EXPECT_FALSE(first.bEnd);
    const ShareRows::Page second = page(ShareRows::Patients(kClinic, ""), 100);
    EXPECT_EQ(second.rows.size(), 51u) << "child 7's last 50 and child 8's one; none of A1000's";
    EXPECT_TRUE(second.bEnd);
    EXPECT_EQ(page(ShareRows::Reports(kClinic, 7), 100).rows.size(), 50u);
    EXPECT_TRUE(page(ShareRows::Reports(kClinic, 9), 0).rows.empty()) << "shared only with A1000";

    viewer().SelectPatient(7);
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(viewer().reports().Count(), 150) << "the 100 read with the patients and the rest after them";
    EXPECT_EQ(viewer().reports()[0]->Key(), "5000") << "newest first";
    EXPECT_EQ(ClinicViewerWorld::Rows(1).size(), 150u);
    EXPECT_TRUE(viewer().atEnd(1));
    EXPECT_EQ(ClinicViewerWorld::RowText(*ClinicViewerWorld::Rows(1)[0], "TextData"), "\n ~ ")
        << "a share_data without the fields gives empty texts";

    // Selecting the selected child again reads nothing.
    const int dropped = viewer().dropped(1);
    viewer().SelectPatient(7);
    EXPECT_FALSE(viewer().requesting(1));
    EXPECT_EQ(viewer().dropped(1), dropped);
}

TEST_F(ViewReportHTest, APatientRowShowsItsNewestSharesNameAndPhotoWhateverOrderTheRowsCameIn) {
    auto servePhoto = [&](const std::string& a_strPath, int a_nWidth) {
        const std::vector<uint8_t> png = engine::Texture2D::Create(a_nWidth, 8)->EncodeToPng();
        loopback.Reply(a_strPath, ScriptedReply{.body = std::string(png.begin(), png.end()),
                                                .contentType = "image/png"});
        return nlohmann::json{{"baby_photo_url", loopback.Url(a_strPath)}}.dump();
    };
    const std::string older = servePhoto("/photo/older.png", 10);
    const std::string newest = servePhoto("/photo/newest.png", 24);
    // Child 7's newest share came first and has the lowest id; child 8's came last and has the highest.
    Open({
        ClinicViewerWorld::Share(1, kClinic, 7, "Mina Park", "2025-01-15", 11, Stamp(300), newest),
        ClinicViewerWorld::Share(2, kClinic, 7, "Mina", "2025-01-15", 12, Stamp(200), older),
        ClinicViewerWorld::Share(3, kClinic, 7, "Mina", "2025-01-15", 13, Stamp(100), older),
        ClinicViewerWorld::Share(4, kClinic, 8, "Jun", "2023-05-05", 21, Stamp(50), older),
        ClinicViewerWorld::Share(5, kClinic, 8, "Jun", "2023-05-05", 22, Stamp(60), older),
        ClinicViewerWorld::Share(6, kClinic, 8, "Jun Lee", "2023-05-05", 23, Stamp(70), newest),
    });
    ASSERT_EQ(ClinicViewerWorld::Patients(), (std::vector<std::string>{"7", "8"}));
    const std::vector<HScrollItem*> rows = ClinicViewerWorld::Rows(0);
    ASSERT_EQ(rows.size(), 2u);
    auto photoWidth = [](HScrollItem& a_row) {
        engine::Object* photo = a_row.object().Find("InnerArea/PhotoArea/ImgPhoto");
        engine::Image* image = photo ? photo->GetComponent<engine::Image>() : nullptr;
        return image && image->sprite() ? image->sprite()->width : -1;
    };
    const char* names[] = {"Mina Park\n(7)\n", "Jun Lee\n(8)\n"};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string name = names[i];
        EXPECT_EQ(ClinicViewerWorld::RowText(*rows[i], "InnerArea/TextUserInfo").substr(0, name.size()),
                  name);
        EXPECT_TRUE(world->process.StepUntil([&] { return photoWidth(*rows[i]) == 24; }))
            << "the photo shown is " << photoWidth(*rows[i]) << " wide";
    }
}

TEST_F(ViewReportHTest, TheSearchConfirmsDecodedNamesBirthdaysAndExactIds) {
    std::vector<ShareRow> rows{
        ClinicViewerWorld::Share(1, kClinic, 2021, "Alex", "2019-04-04", 11, Stamp(10)),
        ClinicViewerWorld::Share(2, kClinic, 31, "Born", "2021-06-01", 12, Stamp(20)),
        ClinicViewerWorld::Share(3, kClinic, 32, "Kid2021", "2018-01-01", 13, Stamp(30)),
        ClinicViewerWorld::Share(4, kClinic, 33, "A,B", "2017-02-02", 14, Stamp(40)),
        ClinicViewerWorld::Share(5, kClinic, 34, "김지우", "2016-03-03", 15, Stamp(50)),
        ClinicViewerWorld::Share(6, kClinic, 35, "12a", "2015-05-05", 16, Stamp(60)),
        ClinicViewerWorld::Share(7, kOther, 36, "Kid2021", "2021-01-01", 17, Stamp(70)),
    };
    Open(rows);
    struct Case {
        const char* search;
        std::vector<std::string> patients;  // newest first
    };
    const Case cases[] = {
        {"2021", {"32", "31", "2021"}},
        {"12a", {"35"}},
        {"12", {"35"}},
        {"2C", {}},
        {"지우", {"34"}},
        {",", {"33"}},
        {"", {"35", "34", "33", "32", "31", "2021"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        world->ui().Tap(ClinicViewerWorld::viewer().InputFields["InputSearch"]->object());
        ClinicViewerWorld::viewer().InputFields["InputSearch"]->SetText(c.search);
        ASSERT_TRUE(world->ui().Tap(ClinicViewerWorld::viewer().Buttons["BtnSearch"]->object()));
        ASSERT_TRUE(world->Idle());
        EXPECT_EQ(ClinicViewerWorld::Patients(), c.patients);
    }
}

TEST_F(ViewReportHTest, ASearchReadsOnlyRowsThatMayHoldItAndPagesByHundredConfirmedRows) {
    std::vector<ShareRow> rows;
    // Names with "," hold "2C" in their stored form, alternating with names that hold it really; the rows
    // with "," are child 101's, which a search for "0101" selects by its id but does not confirm.
    for (int i = 0; i < 240; ++i)
        rows.push_back(ClinicViewerWorld::Share(1 + i, kClinic, i % 2 ? 101 : 100 + i,
                                                i % 2 ? "Lee,Ann" : "Kid2Cat0101", "2020-01-01", 1000 + i,
                                                Stamp(5000 - i)));
    Open(rows);
    struct Case {
        const char* search;
        int scanned;  // rows read for the first page
    };
    const Case cases[] = {{"2C", 100}, {"0101", 199}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        auto read = vesko::test::StartTask(ShareRows::ReadPageAsync(
            AppDataH::current().dbFever, ShareRows::Patients(kClinic, c.search), 0, c.search));
        ASSERT_TRUE(world->process.StepUntil([&] { return read->done; }));
        ASSERT_EQ(read->value.rows.size(), 100u);
        for (const auto& row : read->value.rows)
            EXPECT_EQ(row->FindChild("baby_name")->Value(), "Kid2Cat0101");
        EXPECT_EQ(read->value.scanned, c.scanned) << "the page ends at its hundredth confirmed row";
        EXPECT_FALSE(read->value.bEnd);
        auto rest = vesko::test::StartTask(ShareRows::ReadPageAsync(AppDataH::current().dbFever,
                                                                    ShareRows::Patients(kClinic, c.search),
                                                                    read->value.scanned, c.search));
        ASSERT_TRUE(world->process.StepUntil([&] { return rest->done; }));
        EXPECT_EQ(rest->value.rows.size(), 20u);
        EXPECT_TRUE(rest->value.bEnd);
    }
}

TEST_F(ViewReportHTest, ASearchFindsWhatTheDecodedRowsOfTheClinicHoldNewestFirst) {
    // Names whose stored escapes hold hexadecimal digits, pattern characters, Hangul and "%".
    const char* const names[] = {"Kid2Cat", "Lee,Ann", "김지우", "지우 Park", "A%41", "50%",     "x*y",
                                 "[a]?",    "C2C",     "Ö-Ä",    "E0 E0",     "12a",  "Kid2021", ""};
    const char* const birthdays[] = {"2019-04-04", "2021-12-02", "2020-01-01", "2C-x"};
    const char* const clinics[] = {kClinic, kOther, "B200,A100", "A1000,A100"};
    std::vector<ShareRow> rows;
    for (int i = 0; i < 260; ++i)
        rows.push_back(ClinicViewerWorld::Share(1 + i, clinics[i % 4], i % 7 ? 100 + i % 90 : 2021,
                                                names[i % std::size(names)], birthdays[i % 3 + (i % 11 == 0)],
                                                1000 + i, Stamp(5000 - (i * 37) % 200)));
    Open(rows);
    DBFeverH& db = *AppDataH::current().dbFever;
    HKeyValueData all = db.GetHospitalShareItems("", {}, "");
    ASSERT_EQ(all.Count(), 260);
    auto field = [](const HKeyValueDataNode& a_row, const char* a_szKey) {
        return a_row.FindChild(a_szKey)->Value();
    };
    auto ofClinic = [&](const HKeyValueDataNode& a_row) {
        return ("," + field(a_row, "hpids") + ",").find(std::string(",") + kClinic + ",") !=
               std::string::npos;
    };
    const char* const searches[] = {"2C",   "C",  "2",  "%",  "%41", "41",     "*",    "?",   "[a]",
                                    "지우", "김", "C3", "96", "-0",  "2021",   "0101", "101", "",
                                    ",",    " ",  "E0", "x-", "Kid", "nobody", "2C-x"};
    for (const char* search : searches) {
        SCOPED_TRACE(search);
        std::vector<HKeyValueDataNode::Ptr> want;
        for (int i = 0; i < all.Count(); ++i)
            if (ofClinic(*all[i]) && ShareRows::Matches(*all[i], search)) want.push_back(all[i]);
        std::sort(want.begin(), want.end(), [&](const auto& a, const auto& b) {
            const std::string da = field(*a, "update_date"), db = field(*b, "update_date");
            return da != db ? da > db : std::stoll(field(*a, "_id")) > std::stoll(field(*b, "_id"));
        });
        std::vector<std::string> wantIds, gotIds;
        for (const auto& row : want) wantIds.push_back(field(*row, "_id"));
        int offset = 0;
        for (int page = 0; page < 10; ++page) {
            auto read = vesko::test::StartTask(ShareRows::ReadPageAsync(
                AppDataH::current().dbFever, ShareRows::Patients(kClinic, search), offset, search));
            ASSERT_TRUE(world->process.StepUntil([&] { return read->done; }));
            for (const auto& row : read->value.rows) gotIds.push_back(field(*row, "_id"));
            offset += read->value.scanned;
            if (read->value.bEnd) break;
        }
        EXPECT_EQ(gotIds, wantIds);
    }
}

TEST_F(ViewReportHTest, AWithdrawnShareLeavesBothListsAfterTheNextRefresh) {
    server.AddHospitalShare({{"_id", "1"},
                             {"hpids", kClinic},
                             {"baby_id", "7"},
                             {"baby_name", "Mina"},
                             {"baby_birthday", "2025-01-15"},
                             {"data_id", "70"},
                             {"update_date", "2026-12-10 08:00:00"},
                             {"share_data", ShareData("")}});
    server.AddHospitalShare({{"_id", "2"},
                             {"hpids", kClinic},
                             {"baby_id", "8"},
                             {"baby_name", "Jun"},
                             {"baby_birthday", "2024-01-15"},
                             {"data_id", "80"},
                             {"update_date", "2026-12-10 08:00:01"},
                             {"share_data", ShareData("")}});
    server.AddHospitalShare({{"_id", "3"},
                             {"hpids", kClinic},
                             {"baby_id", "8"},
                             {"baby_name", "Jun"},
                             {"baby_birthday", "2024-01-15"},
                             {"data_id", "81"},
                             {"update_date", "2026-12-10 08:00:02"},
                             {"share_data", ShareData("")}});
    Open({});
    EXPECT_EQ(ClinicViewerWorld::Patients(), (std::vector<std::string>{"8", "7"}));
    EXPECT_NE(
        ClinicViewerWorld::TextOf("TextRefreshTime").find(Language::GetString("text_refresh_time") + " : "),
        std::string::npos);

    // The parents withdraw child 7's only report and one of child 8's.
    server.AddHospitalShare({{"_id", "1"},
                             {"hpids", "B200"},
                             {"baby_id", "7"},
                             {"baby_name", "Mina"},
                             {"baby_birthday", "2025-01-15"},
                             {"data_id", "70"},
                             {"update_date", "2026-12-11 08:00:00"},
                             {"share_data", ShareData("")}});
    server.AddHospitalShare({{"_id", "3"},
                             {"hpids", ""},
                             {"baby_id", "8"},
                             {"baby_name", "Jun"},
                             {"baby_birthday", "2024-01-15"},
                             {"data_id", "81"},
                             {"update_date", "2026-12-11 08:00:01"},
                             {"share_data", ShareData("")}});
    viewer().SelectPatient(8);
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(viewer().reports().Count(), 2);
    const size_t calls = server.Calls("GetHospitalShare_V2").size();
    world->ui().Key(engine::KeyCode::F5);
    ASSERT_TRUE(
        world->process.StepUntil([&] { return server.Calls("GetHospitalShare_V2").size() == calls + 1; }));
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(ClinicViewerWorld::Patients(), std::vector<std::string>{"8"});
    viewer().SelectPatient(7);
    ASSERT_TRUE(world->Idle());
    viewer().SelectPatient(8);
    ASSERT_TRUE(world->Idle());
    ASSERT_EQ(viewer().reports().Count(), 1);
    EXPECT_EQ(viewer().reports()[0]->Key(), "80");
}

// A desktop program for clinics has no store to be rated in: the clinic's stack holds no quit popup with
// its review offer.
TEST_F(ViewReportHTest, TheClinicHasNoQuitPopupWithAStoreReview) {
    Open({});
    EXPECT_EQ(Navigation::current()->PushPopup("PopupQuit", HParams(), true), nullptr);
}

TEST_F(ViewReportHTest, OnlyARefreshThatFetchedMovesTheLastRefreshedTime) {
    Open({});
    engine::Text* time = viewer().Texts["TextRefreshTime"];
    ASSERT_NE(time, nullptr);
    const std::string stamp = Language::GetString("text_refresh_time") + " : ";
    time->SetText("earlier");
    // 0: the server refuses the download (rc 0); 1: it answers.
    for (const int status : {0, 1}) {
        if (status == 0)
            server.Override("GetHospitalShare_V2",
                            ScriptedReply{.body = R"(<response>{"rc":"0"}</response>)"});
        else
            server.ClearOverride("GetHospitalShare_V2");
        const size_t calls = server.Calls("GetHospitalShare_V2").size();
        world->ui().Key(engine::KeyCode::F5);
        ASSERT_TRUE(world->process.StepUntil(
            [&] { return server.Calls("GetHospitalShare_V2").size() == calls + 1; }));
        ASSERT_TRUE(world->Idle());
        if (status == 0)
            EXPECT_EQ(time->text(), "earlier") << "nothing was fetched";
        else
            EXPECT_EQ(time->text().rfind(stamp, 0), 0u) << time->text();
    }
}

TEST_F(ViewReportHTest, ChildAThenChildBAtOnceShowsOnlyBsReports) {
    std::vector<ShareRow> rows;
    for (int i = 0; i < 120; ++i)
        rows.push_back(
            ClinicViewerWorld::Share(100 + i, kClinic, 1, "A", "2024-01-01", 1000 + i, Stamp(5000 - i)));
    for (int i = 0; i < 3; ++i)
        rows.push_back(
            ClinicViewerWorld::Share(300 + i, kClinic, 2, "B", "2024-01-01", 3000 + i, Stamp(10 - i)));
    Open(rows);
    viewer().NextPage(0);
    ASSERT_TRUE(world->Idle());
    // Child 1's page is still being read when child 2 is chosen: its answer comes after and is dropped. A
    // read that a busy machine lets finish before the await is answered at once and not dropped, so the
    // choice is made again until one answer came late; whatever the timing only B's reports show.
    for (int round = 0; round < 20 && viewer().dropped(1) == 0; ++round) {
        viewer().SelectPatient(1);
        viewer().SelectPatient(2);
        ASSERT_TRUE(world->Idle());
        ASSERT_EQ(viewer().reports().Count(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(viewer().reports()[i]->Key(), std::to_string(3000 + i));
        EXPECT_EQ(ClinicViewerWorld::Rows(1).size(), 3u);
    }
    EXPECT_GE(viewer().dropped(1), 1);
}

TEST_F(ViewReportHTest, ThePaneShowsTheFileInPagesInCelsiusAndReadsItOnce) {
    const std::string big = Serve("/r/big.json", ReportFile(250, "Mina", "1", "100.4", "F"));
    const std::string small = Serve("/r/small.json", ReportFile(120, "Jun", "0"));
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(20), ShareData(big)),
          ClinicViewerWorld::Share(2, kClinic, 7, "Mina", "2025-01-15", 71, Stamp(10),
                                   ShareData(small, "Flu"))});
    EXPECT_FALSE(viewer().paneShown()) << "hidden until a report was loaded";
    ShowReport(7, 0);
    ASSERT_TRUE(viewer().paneShown());
    EXPECT_EQ(PaneRows(), 100);
    EXPECT_EQ(ClinicViewerWorld::TextOf("TextReportPeriod"), "2026-12-01 ~ 2026-12-03");
    EXPECT_EQ(ClinicViewerWorld::TextOf("TextName"), "Mina");
    EXPECT_EQ(ClinicViewerWorld::TextOf("TextGender"), Language::GetString("female"));
    EXPECT_EQ(ClinicViewerWorld::TextOf("TextConvulsion"), Language::GetString("febrile_convulsion_baby"));
    EXPECT_NE(ClinicViewerWorld::TextOf("TextWeight").find("9.8"), std::string::npos);
    const std::string row = ClinicViewerWorld::RowText(*ClinicViewerWorld::Rows(2)[0], "History/TextData");
    EXPECT_NE(row.find("38.0"), std::string::npos) << row;
    EXPECT_NE(row.find(AppDataFunc::TempConvertor::UnitC), std::string::npos) << row;
    ChartFeverH* chart = viewer().DicMarks["ChartFever"]->object().GetComponent<ChartFeverH>();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->m_bGraphInit) << "the chart was drawn";

    viewer().NextPage(2);
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(PaneRows(), 200);
    viewer().NextPage(2);
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(PaneRows(), 250);
    EXPECT_TRUE(viewer().atEnd(2));

    // Another report: the end flag starts again.
    viewer().SelectReport(viewer().reports()[1]);
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(PaneRows(), 100);
    EXPECT_EQ(ClinicViewerWorld::TextOf("TextName"), "Jun");
    EXPECT_EQ(ClinicViewerWorld::TextOf("TextGender"), Language::GetString("male"));
    viewer().NextPage(2);
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(PaneRows(), 120);

    // The first report again: from the disk cache, one request in all.
    viewer().SelectReport(viewer().reports()[0]);
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(PaneRows(), 100);
    EXPECT_EQ(ClinicViewerWorld::TextOf("TextName"), "Mina");
    EXPECT_EQ(loopback.RequestCount("/r/big.json"), 1u);
    EXPECT_EQ(loopback.RequestCount("/r/small.json"), 1u);
}

TEST_F(ViewReportHTest, TheChartDrawsOffTheFrameItsStillWaitsForItAndTheFontsAreLaidOutAhead) {
    const std::string url = Serve("/r/big.json", ReportFile(250, "Mina", "1", "38.4", "C"));
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(20), ShareData(url))});
    ChartFeverH* chart = viewer().DicMarks["ChartFever"]->object().GetComponent<ChartFeverH>();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->feverChart()->drawOnWorker()) << "its 250 value labels are drawn off the frame";
    {
        // The helper starts nothing meanwhile: the first rows show, the chart's picture does not yet.
        struct Held {
            Held() { phone::ChartWorker::Shared()->Hold(); }
            ~Held() { phone::ChartWorker::Shared()->Release(); }
        } held;
        ShowReport(7, 0);
        world->process.StepFrames(20);
        EXPECT_EQ(PaneRows(), 100);
        EXPECT_TRUE(chart->drawPending());
        EXPECT_EQ(viewer().chartStill(), nullptr) << "no still of a chart not yet on the screen";
        EXPECT_FALSE(viewer().paneScrolling()) << "the pane waits for the still";
    }
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().paneScrolling(); }));
    // Every font the first rows and the header show was laid out ahead, while the viewer waited.
    int texts = 0;
    for (const engine::Text* text : viewer().object().GetComponentsInChildren<engine::Text>()) {
        if (text->text().empty()) continue;
        ++texts;
        EXPECT_TRUE(viewer().FontWarmed(*text)) << text->object().Path() << " " << text->fontSize();
    }
    EXPECT_GT(texts, 100);
    EXPECT_FALSE(chart->drawPending());
    ASSERT_NE(viewer().chartStill(), nullptr);
    // The still holds what the screen shows there now, the chart's picture.
    engine::Object* area = chart->object().parent();
    const HUtil::Texture now =
        HUtil::CaptureRectTransform(area->GetComponent<engine::RectTransform>(),
                                    chart->object().GetComponentInParent<engine::CanvasScaler>());
    ASSERT_NE(now, nullptr);
    const engine::SpriteHandle shown = HUtil::Texture2DToSprite(now);
    ASSERT_TRUE(shown && shown->pixels && viewer().chartStill()->pixels);
    EXPECT_TRUE(shown->pixels->rgba == viewer().chartStill()->pixels->rgba);
}

TEST_F(ViewReportHTest, AnUnreadableReportGivesTheLoadFailureAndKeepsThePaneWorking) {
    const std::string missing = loopback.Url("/r/missing.json");  // 404
    const std::string notJson = Serve("/r/broken.json", "{ not json");
    const std::string noInfo = Serve("/r/noinfo.json", R"({"DataList":{}})");
    nlohmann::json odd = nlohmann::json::parse(ReportFile(3));
    odd["DataList"]["2"]["date"] = "yesterday";
    odd["DataList"]["9"] = "plain";
    const std::string oddUrl = Serve("/r/odd.json", odd.dump());
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(60), ShareData("x.js")),
          ClinicViewerWorld::Share(2, kClinic, 7, "Mina", "2025-01-15", 71, Stamp(50), ShareData(missing)),
          ClinicViewerWorld::Share(3, kClinic, 7, "Mina", "2025-01-15", 72, Stamp(40), ShareData(notJson)),
          ClinicViewerWorld::Share(4, kClinic, 7, "Mina", "2025-01-15", 73, Stamp(30), ShareData(noInfo)),
          ClinicViewerWorld::Share(5, kClinic, 7, "Mina", "2025-01-15", 74, Stamp(20), "{broken"),
          ClinicViewerWorld::Share(6, kClinic, 7, "Mina", "2025-01-15", 75, Stamp(10), ShareData(oddUrl))});
    viewer().SelectPatient(7);
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(viewer().paneState(), ListStateMessage::State::Prompt) << "no report chosen yet";
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        viewer().SelectReport(viewer().reports()[i]);
        ASSERT_TRUE(world->Idle());
        ASSERT_TRUE(world->process.StepUntil([] { return !ClinicViewerWorld::AlertMessage().empty(); }));
        EXPECT_EQ(ClinicViewerWorld::AlertMessage(), Language::GetString("text_load_fail"));
        ASSERT_TRUE(world->CloseAlert());
        EXPECT_FALSE(viewer().paneShown());
        EXPECT_EQ(viewer().paneState(), ListStateMessage::State::Offline)
            << "the area says it could not load";
    }
    viewer().SelectReport(viewer().reports()[5]);
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(PaneRows(), 2) << "the record with an unreadable date and the plain value are skipped";
    EXPECT_EQ(viewer().paneState(), ListStateMessage::State::Hidden);
    EXPECT_EQ(ClinicViewerWorld::AlertMessage(), "");

    // A capture asked for while a report that cannot load is read ends with that failure: it neither waits
    // for the still of a chart that never shows nor saves what the pane held before.
    viewer().SelectReport(viewer().reports()[2]);
    ASSERT_TRUE(viewer().requesting(2));
    viewer().OnBtnCapture();
    ASSERT_TRUE(viewer().capturing());
    ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().capturing(); }));
    EXPECT_EQ(viewer().lastCapturePath(), "");
    EXPECT_FALSE(viewer().paneShown());
}

TEST_F(ViewReportHTest, ReportAThenBShowsOnlyBWhenAsFileArrivesLast) {
    const std::string a = Serve("/r/a.json", ReportFile(30, "Alpha"), true);
    const std::string b = Serve("/r/b.json", ReportFile(5, "Beta"));
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(20), ShareData(a)),
          ClinicViewerWorld::Share(2, kClinic, 7, "Mina", "2025-01-15", 71, Stamp(10), ShareData(b))});
    viewer().SelectPatient(7);
    ASSERT_TRUE(world->Idle());
    viewer().SelectReport(viewer().reports()[0]);
    ASSERT_TRUE(world->process.StepUntil([&] { return loopback.HeldCount() == 1; }));
    viewer().SelectReport(viewer().reports()[1]);
    ASSERT_TRUE(world->Idle());
    loopback.Release();
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().dropped(2) == 1; }));
    world->process.StepFrames(10);
    EXPECT_EQ(ClinicViewerWorld::TextOf("TextName"), "Beta");
    EXPECT_EQ(PaneRows(), 5);
    EXPECT_EQ(viewer().paneRecords().Count(), 5);
}

TEST_F(ViewReportHTest, TheCaptureWritesTheWholePaneAtHalfSizeToTheDesktop) {
    const std::string url = Serve("/r/kim.json", ReportFile(40, "Kim"));
    const std::string older = Serve("/r/older.json", ReportFile(3, "Kim"));
    Open(
        {ClinicViewerWorld::Share(1, kClinic, 7, "Kim, Ji-woo!", "2021-03-04", 70, Stamp(30), ShareData(url)),
         ClinicViewerWorld::Share(3, kClinic, 7, "Kim, Ji-woo!", "2021-03-04", 71, Stamp(25),
                                  ShareData(older)),
         ClinicViewerWorld::Share(2, kClinic, 8, "Lee", "../x", 80, Stamp(20), ShareData(url))});
    // Nothing selected yet, then a report selected while the pane has shown none.
    viewer().OnBtnCapture();
    EXPECT_EQ(ClinicViewerWorld::AlertMessage(), Language::GetString("text_select_report"));
    ASSERT_TRUE(world->CloseAlert());
    viewer().SelectPatient(7);
    ASSERT_TRUE(world->Idle());
    viewer().SelectReport(viewer().reports()[1]);
    viewer().OnBtnCapture();
    EXPECT_EQ(ClinicViewerWorld::AlertMessage(), Language::GetString("text_select_report"));
    ASSERT_TRUE(world->CloseAlert());
    ASSERT_TRUE(world->Idle());
    ASSERT_TRUE(viewer().paneShown());

    viewer().SelectReport(viewer().reports()[0]);
    // F2 while the pane is still reading: the picture waits for the rows.
    ASSERT_TRUE(viewer().requesting(2));
    world->ui().Key(engine::KeyCode::F2);
    ASSERT_TRUE(viewer().capturing());
    viewer().OnBtnCapture();
    EXPECT_EQ(viewer().captureCount(), 1) << "a second capture while one runs is ignored";
    ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().capturing(); }));
    EXPECT_EQ(PaneRows(), 40);
    const fs::path path = viewer().lastCapturePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.parent_path(), desktop.Path() / "Norvelanth");
    EXPECT_TRUE(
        std::regex_match(path.filename().string(), std::regex(R"(\d{14}_7_KimJiwoo_2021-03-04\.jpg)")))
        << path;
    std::string saved = Language::GetString("text_saved_to_path");
    HString::ReplaceAll(saved, "[filename]", path.filename().string());
    EXPECT_TRUE(world->process.StepUntil([&] { return ClinicViewerWorld::ToastText() == saved; }))
        << ClinicViewerWorld::ToastText();
    if (UIToast* toast = UIToast::current(); toast && toast->TextMessage) {
        // The name stands on a line of its own and is never broken inside its date.
        world->process.StepFrame();
        const engine::Text& text = *toast->TextMessage;
        EXPECT_NE(text.text().find("\n" + path.filename().string()), std::string::npos) << text.text();
        EXPECT_LE(text.preferredWidth(),
                  text.object().GetComponent<engine::RectTransform>()->rect().width + 0.5f);
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::Create(2, 2);
    ASSERT_TRUE(texture && texture->LoadImage(bytes));
    const engine::Texture2D& picture = *texture;
    const engine::Rect content = viewer().list(2)->scrollRect->content()->rect();
    EXPECT_NEAR(picture.width(), content.width * 0.5f, 1.0f);
    EXPECT_NEAR(picture.height(), content.height * 0.5f, 1.0f);
    EXPECT_GT(content.height, viewer().list(2)->object().GetComponent<engine::RectTransform>()->rect().height)
        << "the whole content, beyond the visible part";

    // A birthday that is not a day is cleaned; a folder that cannot be written gives the failure toast.
    ShowReport(8, 0);
    ASSERT_EQ(chmod((desktop.Path() / "Norvelanth").c_str(), 0500), 0);
    if (access((desktop.Path() / "Norvelanth").c_str(), W_OK) == 0) {
        // Running as a user whom permissions do not stop: replace the folder by a file instead.
        fs::remove_all(desktop.Path() / "Norvelanth");
        std::ofstream(desktop.Path() / "Norvelanth") << "not a folder";
    }
    world->ui().Key(engine::KeyCode::F2);
    ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().capturing(); }));
    EXPECT_EQ(viewer().lastCapturePath(), "");
    EXPECT_TRUE(world->process.StepUntil([&] {
        return ClinicViewerWorld::ToastText() == Language::GetString("text_save_report_failed");
    })) << ClinicViewerWorld::ToastText();
    chmod((desktop.Path() / "Norvelanth").c_str(), 0700);
    fs::remove_all(desktop.Path() / "Norvelanth");
    world->ui().Key(engine::KeyCode::F2);
    ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().capturing(); }));
    EXPECT_TRUE(std::regex_match(fs::path(viewer().lastCapturePath()).filename().string(),
                                 std::regex(R"(\d{14}_8_Lee_x\.jpg)")))
        << viewer().lastCapturePath();
}

TEST_F(ViewReportHTest, APaneTallerThanATextureIsCapturedWholeInStripsJoinedSeamlessly) {
    const std::string url = Serve("/r/long.json", ReportFile(1000, "Long"));
    const std::string shorter = Serve("/r/short.json", ReportFile(12, "Short"));
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Long", "2025-01-15", 70, Stamp(30), ShareData(url)),
          ClinicViewerWorld::Share(2, kClinic, 8, "Short", "2025-01-15", 80, Stamp(20), ShareData(shorter))});
    ShowReport(7, 0);
    while (!viewer().atEnd(2)) {
        viewer().NextPage(2);
        ASSERT_TRUE(world->Idle());
    }
    ASSERT_EQ(PaneRows(), 1000);
    // No frame holds a copy of the whole pane: its rows are copied a few a frame, each while its strips
    // are drawn.
    const size_t paneObjects = ObjectsBelow(viewer().list(2)->scrollRect->content()->object());
    size_t most = 0;
    // The chart's still, drawn smaller than half size here, comes to the copy reduced to that size.
    engine::SpriteHandle stillShown;
    viewer().OnBtnCapture();
    ASSERT_TRUE(world->process.StepUntil([&] {
        const engine::Object& view = CameraCapture::current()->View()->object();
        most = std::max(most, ObjectsBelow(view));
        for (const engine::Image* image : view.GetComponentsInChildren<engine::Image>(true))
            if (image->object().name() == "ChartStill") stillShown = image->sprite();
        return !viewer().capturing();
    }));
    EXPECT_LT(most, paneObjects / 10) << "of " << paneObjects;
    ASSERT_TRUE(stillShown && stillShown->pixels && viewer().chartStill());
    EXPECT_LT(stillShown->pixels->width * 2, viewer().chartStill()->pixels->width) << "under half size";
    EXPECT_NE(stillShown, viewer().reducedChartStill());
    ASSERT_FALSE(viewer().lastCapturePath().empty()) << ClinicViewerWorld::ToastText();
    const Jpeg picture = ReadJpeg(viewer().lastCapturePath());
    const engine::RectTransform& content = *viewer().list(2)->scrollRect->content();
    const double scale =
        std::min(0.5, engine::JpegCodec::kMaxSide / static_cast<double>(content.rect().height));
    EXPECT_NEAR(picture.width, content.rect().width * scale, 1.0);
    EXPECT_NEAR(picture.height, content.rect().height * scale, 1.0);
    EXPECT_GT(picture.height, engine::Texture2D::kMaxSide) << "taller than one texture";

    // The last rows are in the picture where the pane has them, drawn.
    engine::Vec3 box[4];
    content.GetWorldCorners(box);
    const float contentTop = box[1].y, contentHeight = box[1].y - box[0].y;
    std::vector<HScrollItem*> rows = ClinicViewerWorld::Rows(2);
    std::sort(rows.begin(), rows.end(), [](HScrollItem* a, HScrollItem* b) {
        engine::Vec3 ca[4], cb[4];
        a->object().GetComponent<engine::RectTransform>()->GetWorldCorners(ca);
        b->object().GetComponent<engine::RectTransform>()->GetWorldCorners(cb);
        return ca[0].y > cb[0].y;
    });
    for (size_t i = rows.size() - 3; i < rows.size(); ++i) {
        rows[i]->object().GetComponent<engine::RectTransform>()->GetWorldCorners(box);
        const int top = static_cast<int>((contentTop - box[1].y) / contentHeight * picture.height);
        const int bottom = static_cast<int>((contentTop - box[0].y) / contentHeight * picture.height);
        EXPECT_GT(InkIn(picture, top + 1, bottom - 1), 20) << "row " << i << " at " << top << ".." << bottom;
    }

    // Strips of any height join into the same picture as one strip.
    ShowReport(8, 0);
    ASSERT_EQ(PaneRows(), 12);
    viewer().OnBtnCapture();
    ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().capturing(); }));
    const Jpeg whole = ReadJpeg(viewer().lastCapturePath());
    ASSERT_GT(whole.height, 400);
    ASSERT_LT(whole.height, engine::Texture2D::kMaxSide);
    CameraCapture::current()->SetStripHeight(97);
    fs::remove(viewer().lastCapturePath());
    viewer().OnBtnCapture();
    ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().capturing(); }));
    const Jpeg joined = ReadJpeg(viewer().lastCapturePath());
    ASSERT_EQ(joined.width, whole.width);
    ASSERT_EQ(joined.height, whole.height);
    int off = 0;
    for (size_t i = 0; i < whole.rgb.size(); ++i) off += std::abs(whole.rgb[i] - joined.rgb[i]) > 8;
    EXPECT_LT(off, static_cast<int>(whole.rgb.size() / 1000)) << "strips of 97 pixels";

    // The pane read again while its strips are drawn: no picture of two panes, but the failure.
    fs::remove(viewer().lastCapturePath());
    viewer().OnBtnCapture();
    ASSERT_TRUE(StepUntilCaptureCopiesRows());
    viewer().RefreshList03();
    ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().capturing(); }));
    EXPECT_EQ(viewer().lastCapturePath(), "");
    EXPECT_TRUE(world->process.StepUntil([&] {
        return ClinicViewerWorld::ToastText() == Language::GetString("text_save_report_failed");
    })) << ClinicViewerWorld::ToastText();

    // Read again once the capture has begun but before its strips do, the file downloaded again and held
    // until the capture has ended: the failure too, not a picture of the emptied pane.
    ASSERT_TRUE(
        world->process.StepUntil([&] { return !viewer().requesting(2) && viewer().paneScrolling(); }));
    ASSERT_EQ(PaneRows(), 12);
    fs::remove(HResLoader::GetHomeCachePath(shorter, 0));
    loopback.Reply("/r/short.json", ScriptedReply{.body = ReportFile(12, "Short"), .hold = true});
    viewer().OnBtnCapture();
    ASSERT_TRUE(viewer().capturing());
    ASSERT_TRUE(Navigation::current()->IsShowPopupLoading()) << "the capture has begun";
    viewer().RefreshList03();
    ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().capturing(); }));
    EXPECT_EQ(viewer().lastCapturePath(), "");
    EXPECT_TRUE(world->process.StepUntil([&] {
        return ClinicViewerWorld::ToastText() == Language::GetString("text_save_report_failed");
    })) << ClinicViewerWorld::ToastText();
    ASSERT_TRUE(world->process.StepUntil([&] { return loopback.HeldCount() == 1; }));
    loopback.Release();
    ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().requesting(2); }));
    EXPECT_EQ(PaneRows(), 12) << "the pane read again";
}

// The capture's chart is the still of the screen's chart, shown in the capture's copy of it only (the screen
// keeps its live chart), and a chart changed while the strips are drawn changes nothing in the picture. The
// first copies and the loading popup's first drawing come in frames of their own.
TEST_F(ViewReportHTest, TheCapturesChartIsTheStillInItsCopyAfterThePopupAndAChangeMidCaptureIsNotMixedIn) {
    const std::string url = Serve("/r/chart.json", ReportFile(60, "Mina", "1", "38.4", "C"));
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(20), ShareData(url))});
    ShowReport(7, 0);
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().paneScrolling(); }));
    ASSERT_NE(viewer().chartStill(), nullptr);
    // The copy shows the still as reduced ahead to the size it is drawn at.
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().reducedChartStill() != nullptr; }));
    engine::Image* still = viewer().DicMarks["ChartStill"]->object().GetComponent<engine::Image>();
    ASSERT_NE(still, nullptr);
    ChartFeverH* chart = viewer().DicMarks["ChartFever"]->object().GetComponent<ChartFeverH>();
    ASSERT_NE(chart, nullptr);
    HNavigation* nav = Navigation::current();
    ASSERT_NE(nav, nullptr);
    // Strips of 97 pixels: the chart is drawn across several of them, in several frames.
    CameraCapture::current()->SetStripHeight(97);

    // Asked for between frames, the popup first shows in the next one, and the copies come after it.
    const engine::Object& view = CameraCapture::current()->View()->object();
    const auto stillCopy = [&view]() -> engine::Image* {
        for (engine::Image* image : view.GetComponentsInChildren<engine::Image>(true))
            if (image->object().name() == "ChartStill") return image;
        return nullptr;
    };
    viewer().OnBtnCapture();
    EXPECT_TRUE(nav->IsShowPopupLoading());
    world->process.StepFrame();
    EXPECT_EQ(ObjectsBelow(view), 1u) << "no copy (only the view) in the frame the popup first shows";
    bool copied = false;
    ASSERT_TRUE(world->process.StepUntil([&] {
        EXPECT_FALSE(still->enabled()) << "the screen shows its live chart";
        if (const engine::Image* copy = stillCopy()) {
            copied = true;
            EXPECT_TRUE(copy->enabled());
            EXPECT_EQ(copy->sprite(), viewer().reducedChartStill())
                << "the copy shows what the screen showed";
        }
        return !viewer().capturing();
    }));
    EXPECT_TRUE(copied);
    EXPECT_FALSE(still->enabled());
    ASSERT_FALSE(viewer().lastCapturePath().empty()) << ClinicViewerWorld::ToastText();
    const Jpeg plain = ReadJpeg(viewer().lastCapturePath());
    fs::remove(viewer().lastCapturePath());

    // The chart's value labels switched while the chart's strips are drawn: the picture is the one above.
    const bool labels = chart->GetItemLabelOn();
    viewer().OnBtnCapture();
    ASSERT_TRUE(StepUntilCaptureCopiesRows());
    world->process.StepFrames(2);
    ASSERT_TRUE(viewer().capturing());
    viewer().OnBtnChart();
    ASSERT_NE(chart->GetItemLabelOn(), labels);
    ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().capturing(); }));
    ASSERT_FALSE(viewer().lastCapturePath().empty()) << ClinicViewerWorld::ToastText();
    const Jpeg changed = ReadJpeg(viewer().lastCapturePath());
    ASSERT_EQ(changed.width, plain.width);
    ASSERT_EQ(changed.height, plain.height);
    EXPECT_TRUE(changed.rgb == plain.rgb);
}

// The rows a capture copies lie below the screen, so their texts were never laid out: the copies' texts are
// laid out in a frame before the strip that draws them, at the widths they are drawn at, not in the strip's
// frame. Every text of a copy that is there when a strip is drawn has its layout already.
TEST_F(ViewReportHTest, TheCapturesCopiesHaveTheirTextsLaidOutBeforeTheStripThatDrawsThem) {
    const std::string url = Serve("/r/rows.json", ReportFile(60, "Mina", "1", "38.4", "C"));
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(20), ShareData(url))});
    ShowReport(7, 0);
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().paneScrolling(); }));
    const engine::Object& view = CameraCapture::current()->View()->object();
    const auto strips = [&view]() -> const engine::RectTransform* {
        for (size_t i = 0; i < view.childCount(); ++i)
            if (const engine::Object* child = view.GetChild(i); child->name().ends_with("(Strips)"))
                return engine::RectTransform::Of(*child);
        return nullptr;
    };
    // The copies' shown texts after the last frame, and which of them had no layout for their width.
    struct Seen {
        size_t texts = 0;
        std::vector<std::string> unlaid;
    };
    const auto look = [&strips]() {
        Seen seen;
        if (const engine::RectTransform* frame = strips())
            for (const engine::Text* text : frame->object().GetComponentsInChildren<engine::Text>()) {
                if (text->text().empty()) continue;
                ++seen.texts;
                if (!text->MadeDrawLayout()) seen.unlaid.push_back(text->object().Path());
            }
        return seen;
    };
    viewer().OnBtnCapture();
    Seen before;
    std::optional<float> placed;
    int drawn = 0;
    size_t textsDrawn = 0;
    ASSERT_TRUE(world->process.StepUntil([&] {
        const engine::RectTransform* frame = strips();
        const std::optional<float> now =
            frame ? std::optional<float>(frame->anchoredPosition().y) : std::nullopt;
        // The strips' frame moves up after each strip and goes after the last one.
        if (placed && now != placed) {
            ++drawn;
            textsDrawn += before.texts;
            EXPECT_TRUE(before.unlaid.empty())
                << "strip " << drawn << ": " << before.unlaid.size() << " of " << before.texts
                << " texts, the first " << before.unlaid.front();
        }
        placed = now;
        before = look();
        return !viewer().capturing();
    }));
    EXPECT_GT(drawn, 2);
    EXPECT_GT(textsDrawn, 100u);
    ASSERT_FALSE(viewer().lastCapturePath().empty()) << ClinicViewerWorld::ToastText();
    fs::remove(viewer().lastCapturePath());
}

// A capture draws the chart's still at half size from a copy a worker reduced when the still was taken, so
// that its first strip reduces nothing: the capture's copy of the still shows that copy, which holds the
// pixels the renderer puts down when it draws the whole still at that size.
TEST_F(ViewReportHTest, TheCaptureDrawsTheStillFromACopyReducedAheadToThePixelsTheRendererWouldDraw) {
    const std::string url = Serve("/r/chart.json", ReportFile(60, "Mina", "1", "38.4", "C"));
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(20), ShareData(url))});
    ShowReport(7, 0);
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().reducedChartStill() != nullptr; }));
    const engine::SpriteHandle whole = viewer().chartStill(), reduced = viewer().reducedChartStill();
    ASSERT_TRUE(whole && whole->pixels && reduced->pixels);
    const int width = reduced->pixels->width, height = reduced->pixels->height;
    EXPECT_LT(width, whole->pixels->width * 3 / 4);
    EXPECT_LT(height, whole->pixels->height * 3 / 4);

    // The whole still drawn by the renderer at that size: an image of twice it, captured at half scale.
    engine::Object* probe = engine::Object::Create("StillProbe", viewer().list(2)->object().parent());
    engine::RectTransform* rc = engine::RectTransform::Ensure(*probe);
    rc->SetSizeWithCurrentAnchors(0, static_cast<float>(width) * 2);
    rc->SetSizeWithCurrentAnchors(1, static_cast<float>(height) * 2);
    probe->AddComponent<engine::Image>()->SetSprite(whole);
    world->process.StepFrame();
    const auto drawn = vesko::test::StartTask(CameraCapture::current()->CaptureRectTransformAsync(rc, 0.5f));
    ASSERT_TRUE(world->process.StepUntil([&] { return drawn->done; }));
    ASSERT_NE(drawn->value, nullptr);
    const engine::SpriteHandle put = HUtil::Texture2DToSprite(drawn->value);
    ASSERT_TRUE(put && put->pixels);
    ASSERT_EQ(put->pixels->width, width);
    ASSERT_EQ(put->pixels->height, height);
    EXPECT_TRUE(put->pixels->rgba == reduced->pixels->rgba);
    engine::Object::Destroy(probe);
    world->process.StepFrame();

    const engine::Object& view = CameraCapture::current()->View()->object();
    bool copied = false;
    viewer().OnBtnCapture();
    ASSERT_TRUE(world->process.StepUntil([&] {
        for (const engine::Image* image : view.GetComponentsInChildren<engine::Image>(true))
            if (image->object().name() == "ChartStill") {
                copied = true;
                EXPECT_EQ(image->sprite(), reduced);
            }
        return !viewer().capturing();
    }));
    EXPECT_TRUE(copied);
    EXPECT_FALSE(viewer().lastCapturePath().empty()) << ClinicViewerWorld::ToastText();
}

// Pixels inside the chart's band of the picture (its place and size in the picture's pixels) whose brightness
// differs by more than JPEG noise from a still averaged down to the band, a pixel's shift either way allowed
// (the still's edges fall between the band's pixels). Brightness only: the JPEG keeps colour at half
// resolution, which smears thin coloured lines.
int ChartBandOff(const Jpeg& a_picture, const engine::Sprite& a_still, double a_dLeft, double a_dTop,
                 double a_dWidth, double a_dHeight) {
    const engine::PixelData& still = *a_still.pixels;
    const auto luma = [](int a_r, int a_g, int a_b) { return (a_r * 299 + a_g * 587 + a_b * 114) / 1000; };
    const int left = static_cast<int>(std::ceil(a_dLeft)), top = static_cast<int>(std::ceil(a_dTop));
    const int width = static_cast<int>(a_dLeft + a_dWidth) - left,
              height = static_cast<int>(a_dTop + a_dHeight) - top;
    // The still's brightness over each pixel of the band.
    std::vector<int> down(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto at = [](double a_d, double a_dFrom, double a_dSize, int a_nPixels) {
                return std::clamp(static_cast<int>((a_d - a_dFrom) / a_dSize * a_nPixels), 0, a_nPixels - 1);
            };
            const int x0 = at(left + x, a_dLeft, a_dWidth, still.width);
            const int x1 = std::max(x0 + 1, at(left + x + 1, a_dLeft, a_dWidth, still.width));
            const int y0 = at(top + y, a_dTop, a_dHeight, still.height);
            const int y1 = std::max(y0 + 1, at(top + y + 1, a_dTop, a_dHeight, still.height));
            int sum = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx, ++n) {
                    const uint8_t* q = &still.rgba[(static_cast<size_t>(sy) * still.width + sx) * 4];
                    sum += luma(q[0], q[1], q[2]);
                }
            down[static_cast<size_t>(y) * width + x] = sum / n;
        }
    int off = 0;
    for (int y = 2; y + 2 < height; ++y)
        for (int x = 2; x + 2 < width; ++x) {
            const uint8_t* p = a_picture.At(left + x, top + y);
            const int seen = luma(p[0], p[1], p[2]);
            int best = 1 << 20;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    best =
                        std::min(best, std::abs(seen - down[static_cast<size_t>(y + dy) * width + x + dx]));
            off += best > 40;
        }
    return off;
}

// The still is made on the chart's helper from a copy of the screen's block: a report chosen while another's
// still is being made keeps to stills of what it shows, never taking the other's when that is done.
TEST_F(ViewReportHTest, AStillMadeForAReportChosenAwayFromIsNotTaken) {
    ShowHotOfTwoReports();
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().paneScrolling(); }));
    const engine::SpriteHandle first = viewer().chartStill();
    ASSERT_TRUE(first && first->pixels);

    // The other report: in the frame its block is copied, before its still is made, the first is chosen
    // again.
    const int taken = viewer().stillsTaken();
    viewer().SelectReport(viewer().reports()[1]);
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().stillsTaken() > taken; }));
    ASSERT_FALSE(viewer().paneScrolling());
    viewer().SelectReport(viewer().reports()[0]);
    std::vector<engine::SpriteHandle> seen;
    ASSERT_TRUE(world->process.StepUntil([&] {
        if (seen.empty() || seen.back() != viewer().chartStill()) seen.push_back(viewer().chartStill());
        return viewer().paneScrolling();
    }));
    ASSERT_TRUE(viewer().chartStill() && viewer().chartStill()->pixels);
    for (const engine::SpriteHandle& still : seen) {
        ASSERT_TRUE(still && still->pixels);
        EXPECT_TRUE(still->pixels->rgba == first->pixels->rgba) << "only stills of the report shown";
    }
    EXPECT_NE(viewer().chartStill(), first) << "the report's own still, taken again";
}

// A report whose chart's block cannot be read from the screen (here its area lies beyond the screen's edge)
// has no still: never the one of the report shown before it.
TEST_F(ViewReportHTest, AReportWhoseChartCannotBeReadHasNoStillNotTheOneBefore) {
    ShowHotOfTwoReports();
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().paneScrolling(); }));
    ASSERT_NE(viewer().chartStill(), nullptr);
    ChartFeverH* chart = viewer().DicMarks["ChartFever"]->object().GetComponent<ChartFeverH>();
    ASSERT_NE(chart, nullptr);
    engine::RectTransform* area = engine::RectTransform::Of(*chart->object().parent());
    ASSERT_NE(area, nullptr);
    area->SetAnchoredPosition(area->anchoredPosition() + engine::Vec2{5000, 0});
    const int taken = viewer().stillsTaken();
    viewer().SelectReport(viewer().reports()[1]);
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().paneScrolling(); }));
    EXPECT_EQ(viewer().stillsTaken(), taken) << "no block was read";
    EXPECT_EQ(viewer().chartStill(), nullptr);
    EXPECT_EQ(viewer().reducedChartStill(), nullptr);
}

// The still's pixels are made ready for drawing on a worker after it is taken: a report chosen at once after
// another's still was taken is captured with its own chart, never the other's, and so is one whose capture is
// asked for while its chart is still being drawn (the still then being the report's before).
TEST_F(ViewReportHTest, TheCaptureOfAReportChosenRightAfterAnothersStillShowsItsOwnChart) {
    const std::string hot = Serve("/r/hot.json", ReportFile(60, "Mina", "1", "40.1", "C"));
    const std::string cool = Serve("/r/cool.json", ReportFile(60, "Mina", "1", "35.6", "C"));
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(30), ShareData(hot)),
          ClinicViewerWorld::Share(2, kClinic, 7, "Mina", "2025-01-15", 71, Stamp(20), ShareData(cool))});
    ShowReport(7, 0);
    ASSERT_TRUE(world->process.StepUntil([&] { return viewer().chartStill() != nullptr; }));
    struct Case {
        const char* what;
        int report;
        bool chartHeld;
    };
    for (const Case& c :
         {Case{"asked for after its still", 1, false}, Case{"asked for while its chart draws", 0, true}}) {
        SCOPED_TRACE(c.what);
        const engine::SpriteHandle first = viewer().chartStill();
        struct Held {
            Held() { phone::ChartWorker::Shared()->Hold(); }
            ~Held() { phone::ChartWorker::Shared()->Release(); }
        };
        std::optional<Held> held;
        if (c.chartHeld) held.emplace();
        viewer().SelectReport(viewer().reports()[c.report]);
        ASSERT_TRUE(world->Idle());
        if (c.chartHeld) {
            ASSERT_EQ(viewer().chartStill(), first) << "the still is the report's before";
            viewer().OnBtnCapture();
            // A frame for the capture to begin in, the chart's picture still held back.
            world->process.StepFrame();
            held.reset();
        } else {
            ASSERT_TRUE(world->process.StepUntil([&] { return viewer().paneScrolling(); }));
            viewer().OnBtnCapture();
        }
        ASSERT_TRUE(world->process.StepUntil([&] { return !viewer().capturing(); }));
        const engine::SpriteHandle second = viewer().chartStill();
        ASSERT_TRUE(first && second && second != first && first->pixels && second->pixels);
        ASSERT_FALSE(first->pixels->rgba == second->pixels->rgba) << "two different charts";
        ASSERT_FALSE(viewer().lastCapturePath().empty()) << ClinicViewerWorld::ToastText();
        const Jpeg picture = ReadJpeg(viewer().lastCapturePath());
        fs::remove(viewer().lastCapturePath());
        ASSERT_GT(picture.width, 0);

        // Where the chart's area lies in the pane's content, in the picture's pixels.
        ChartFeverH* chart = viewer().DicMarks["ChartFever"]->object().GetComponent<ChartFeverH>();
        ASSERT_NE(chart, nullptr);
        engine::Vec3 content[4], area[4];
        viewer().list(2)->scrollRect->content()->GetWorldCorners(content);
        chart->object().parent()->GetComponent<engine::RectTransform>()->GetWorldCorners(area);
        const double kx = picture.width / static_cast<double>(content[2].x - content[0].x);
        const double ky = picture.height / static_cast<double>(content[1].y - content[0].y);
        const double left = (area[0].x - content[0].x) * kx, top = (content[1].y - area[1].y) * ky;
        const double width = (area[2].x - area[0].x) * kx, height = (area[1].y - area[0].y) * ky;
        ASSERT_TRUE(width > 50 && height > 50 && left >= 0 && top >= 0 && left + width <= picture.width &&
                    top + height <= picture.height)
            << left << "," << top << " " << width << "x" << height << " in " << picture.width << "x"
            << picture.height;
        const int own = ChartBandOff(picture, *second, left, top, width, height);
        const int other = ChartBandOff(picture, *first, left, top, width, height);
        EXPECT_LT(own, width * height / 1000) << "the picture's chart is the chosen report's still";
        EXPECT_GT(other, 4 * own + 50) << "and not the other report's";
    }
}

TEST_F(ViewReportHTest, F5AndF2InOneFrameRefreshOnlyAndAWindowChangeRelaysTheListsOnce) {
    const std::string url = Serve("/r/keys.json", ReportFile(3));
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(30), ShareData(url))});
    ShowReport(7, 0);
    const size_t calls = server.Calls("GetHospitalShare_V2").size();
    world->ui().Keys({engine::KeyCode::F5, engine::KeyCode::F2});
    EXPECT_FALSE(viewer().capturing());
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(server.Calls("GetHospitalShare_V2").size(), calls + 1);
    world->process.StepFrames(3);
    EXPECT_FALSE(viewer().capturing());
    EXPECT_TRUE(fs::is_empty(desktop.Path())) << "nothing captured";

    EXPECT_EQ(viewer().layoutSwitches(), 0);
    world->ui().SetScreenSize(1024, 700);
    world->process.StepFrame();
    EXPECT_EQ(viewer().layoutSwitches(), 1);
    for (int pane = 0; pane < 3; ++pane) EXPECT_GE(viewer().list(pane)->ContentsLayoutTimer(), 0) << pane;
    world->process.StepFrames(10);
    EXPECT_EQ(viewer().layoutSwitches(), 1) << "once per change";
}

TEST_F(ViewReportHTest, SigningOutAndInAsAnotherClinicShowsOnlyItsPatients) {
    Open({ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(30)),
          ClinicViewerWorld::Share(2, "B200", 8, "Jun", "2024-01-15", 80, Stamp(20))});
    EXPECT_EQ(ClinicViewerWorld::Patients(), std::vector<std::string>{"7"});
    ASSERT_TRUE(world->ui().Tap(viewer().Buttons["BtnLogout"]->object()));
    ASSERT_TRUE(world->process.StepUntil([] { return !ClinicViewerWorld::AlertMessage().empty(); }));
    EXPECT_EQ(ClinicViewerWorld::AlertMessage(), Language::GetString("msg_logout_01"));
    ASSERT_TRUE(world->CloseAlert());
    ASSERT_TRUE(world->process.StepUntil([] { return ViewLoginH::current() && !ViewReportH::current(); }));
    EXPECT_FALSE(AppDataH::current().dbFever->IsInit());
    ASSERT_TRUE(world->SignIn("clinic-b", "pw-b"));
    ASSERT_TRUE(ClinicViewerWorld::Seed(
        {ClinicViewerWorld::Share(2, "B200", 8, "Jun", "2024-01-15", 80, Stamp(20)),
         ClinicViewerWorld::Share(3, kClinic, 9, "Ann", "2024-01-15", 90, Stamp(10))}));
    viewer().RefreshList01();
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(ClinicViewerWorld::Patients(), std::vector<std::string>{"8"});
}

}  // namespace

TEST_F(ViewReportHTest, EmptyListsSayThatNothingIsThereAndLoseItWithRows) {
    using State = ListStateMessage::State;
    const auto state = [](int a_nPane) {
        HScrollRect* list = ClinicViewerWorld::viewer().list(a_nPane);
        return ListStateMessage::StateOf(list ? &list->object() : nullptr);
    };
    // The sentence a pane's message shows; "" when none shows.
    const auto said = [](const engine::Object* a_area) {
        const ListStateMessage* message = ListStateMessage::Find(a_area);
        const engine::Text* text = message && message->object().activeInHierarchy()
                                       ? message->object().GetComponent<engine::Text>()
                                       : nullptr;
        return text ? text->text() : std::string();
    };
    const auto reportsSay = [&] {
        HScrollRect* list = ClinicViewerWorld::viewer().list(1);
        return said(list ? &list->object() : nullptr);
    };
    const auto paneSays = [&] { return said(&viewer().DicMarks["PaneState"]->object()); };
    Open({});
    EXPECT_EQ(state(0), State::Empty) << "no patient shared anything";
    EXPECT_EQ(state(1), State::Prompt) << "the report list is never a blank area";
    EXPECT_EQ(reportsSay(), Language::GetString(ViewReportH::kChoosePatientKey));
    EXPECT_EQ(viewer().paneState(), State::Prompt);
    EXPECT_EQ(paneSays(), Language::GetString(ViewReportH::kChooseReportKey));
    ASSERT_TRUE(ClinicViewerWorld::Seed(
        {ClinicViewerWorld::Share(1, kClinic, 7, "Mina", "2025-01-15", 70, Stamp(60))}));
    viewer().RefreshList01();
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(state(0), State::Hidden);
    EXPECT_EQ(state(1), State::Prompt) << "still no patient chosen";
    viewer().SelectPatient(7);
    EXPECT_EQ(state(1), State::Hidden) << "no prompt while the patient's reports load";
    ASSERT_TRUE(world->Idle());
    EXPECT_EQ(state(1), State::Hidden) << "the patient's report is listed";
    EXPECT_EQ(reportsSay(), "");
    EXPECT_EQ(viewer().paneState(), State::Prompt) << "no report chosen yet";
}
