// The gallery: the program opens each screen a parent reads lists, readings and captions on, over a local
// guest with one child and a dozen records, offline, in Korean and in English. The captures are kept under
// the build's captures/gallery folder for review. Offline the lists say so instead of leaving a blank area.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

std::string HoursAgo(int a_nHours) { return HString::ToDateTimeToA(HTime::Now().AddHours(-a_nHours)); }

// Child 1 (weighed long ago) with readings over the fever levels, doses and memos over the last two days; the
// language is the folder's setting from then on (0 Korean, 1 English).
void SeedDiary(const fs::path& a_folder, int a_nLanguage) {
    test::PhoneProcess run(a_folder);
    ASSERT_TRUE(test::StartLocalGuest(run));
    Language::SetLANGUAGE_TYPE(a_nLanguage);
    // The first-use tutorials would cover the screens.
    for (const char* key : {"TUTORIAL_02_SKIP", "TUTORIAL_03_SKIP", "TUTORIAL_04_SKIP", "TUTORIAL_05_SKIP"})
        DataManager::SetBool(key, true);
    const char* readings[] = {"36.4", "37.2", "37.8", "38.4", "39.1", "39.6", "38.2", "37.0"};
    std::vector<std::string> rows;
    int id = 100;
    const auto add = [&](int a_nType, int a_nHoursAgo, const std::string& a_strFields) {
        rows.push_back("{\"_id\":\"" + std::to_string(++id) + "\",\"baby_id\":\"1\",\"type\":\"" +
                       std::to_string(a_nType) + "\",\"date\":\"" + HoursAgo(a_nHoursAgo) +
                       "\",\"last_update_de\":\"" + HoursAgo(a_nHoursAgo) + "\"," + a_strFields + "}");
    };
    for (int i = 0; i < 8; ++i)
        add(1, 40 - 5 * i, std::string(R"("data_1":")") + readings[i] + R"(","data_2":"C","data_4":"0")");
    add(2, 30, R"("data_1":"0","data_2":"5","data_3":"1","data_4":"1")");
    add(2, 12, R"("data_1":"0","data_2":"4","data_3":"1","data_4":"2")");
    add(4, 20, R"("data_1":"1","data_2":"1")");
    add(4, 3, R"("data_1":"2","data_2":"")");
    test::StoreAndSelectPersonOne(
        {R"({"_id":"1","name":"Ari","birthday":"2024-01-01 00:00:00","weight":"12",)"
         R"("is_delete":"0","last_update_de":"2026-01-01 00:00:00","last_update_weight":"2026-01-01 00:00:00"})"},
        rows);
}

// Pixels darker than mid grey in a band across the frame (fractions from the top): text, where a blank list
// area has none.
int DarkPixels(const engine::Texture2D& a_frame, double a_fromTop, double a_toTop) {
    int dark = 0;
    for (int y = static_cast<int>((1 - a_toTop) * a_frame.height());
         y < static_cast<int>((1 - a_fromTop) * a_frame.height()); y += 2)
        for (int x = 0; x < a_frame.width(); x += 2) {
            const engine::Color c = a_frame.GetPixel(x, y);
            if ((c.r + c.g + c.b) / 3 < 0.5f) ++dark;
        }
    return dark;
}

TEST(ListGalleryCaptureTest, EachScreenIsCapturedInBothLanguagesAndEmptyListsSaySo) {
    test::TempDir dir;
    struct Shot {
        const char* screen;
        // A band of the list's body (from the top) that holds the list's sentence offline; 0 for none.
        double listFrom = 0, listTo = 0;
    };
    const Shot shots[] = {
        {"ViewHospitalFind", 0.45, 0.75},
        {"ViewPharmacyFind", 0.45, 0.75},
        {"ViewRespHospitalFind", 0.45, 0.75},
        {"ViewMaskFind", 0.45, 0.75},
        {"ViewReportSelectHospital", 0.45, 0.75},
        {"ViewNotice", 0.45, 0.75},
        {"ViewHealthInfo", 0.45, 0.75},
        {"ViewEpidemic", 0.45, 0.75},
        {"ViewVaccineReview", 0.55, 0.85},
        {"ViewVaccineMyReview", 0.45, 0.75},
        {"ViewTimeline"},
        {"ViewTimelineChart"},
        {"ViewInputMedicine"},
        {"ViewSignUp"},
        {"ViewSettingAlarm"},
    };
    for (const char* language : {"ko", "en"}) {
        const fs::path data = dir.Path() / language;
        fs::create_directories(data);
        SeedDiary(data, std::string(language) == "ko" ? 0 : 1);
        const fs::path keep = fs::path(VESKO_BUILD_DIR) / "captures" / "gallery" / language;
        fs::create_directories(keep);
        for (const Shot& s : shots) {
            SCOPED_TRACE(std::string(language) + " " + s.screen);
            const fs::path png = keep / (std::string(s.screen) + ".png");
            const auto frame = test::CaptureProgram({.data = data,
                                                     .open = s.screen,
                                                     .png = png,
                                                     .err = dir.Path() / "err.txt",
                                                     .frames = 300})
                                   .frame;
            ASSERT_TRUE(frame);
            if (s.listTo > 0) {
                EXPECT_GT(DarkPixels(*frame, s.listFrom, s.listTo), 50) << "the list says why it is empty";
            }
        }
    }
}

}  // namespace
