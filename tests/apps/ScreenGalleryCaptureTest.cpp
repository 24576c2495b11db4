// A local guest with one child and a day of records of every kind, in Korean and in English, and the
// program's capture of screens over it, for review: each capture is kept in VESKO_ROAD_CAPTURE_DIR when that
// is set (as "<screen>-ko.png" and "<screen>-en.png"). VESKO_GALLERY_SCREENS (names joined by ",") widens
// or narrows the list; the folders seeded stay under VESKO_GALLERY_DATA_DIR when that is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::PhoneProcess;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

std::string HoursAgo(double a_dHours) {
    return HString::ToDateTimeToA(HTime::Now().AddMinutes(-a_dHours * 60));
}

// The child and its records; the language of the texts is stored as the user's choice.
bool SeedGallery(const fs::path& a_folder, int a_nLanguage) {
    PhoneProcess run(a_folder);
    DataManager::SetInt("LANGUAGE_TYPE", a_nLanguage);
    // The screens themselves, not their first-use pages (the tutorial is captured on its own).
    for (const char* key : {"TUTORIAL_02_SKIP", "TUTORIAL_03_SKIP", "TUTORIAL_04_SKIP", "TUTORIAL_05_SKIP"})
        DataManager::SetBool(key, true);
    if (!test::StartLocalGuest(run)) return false;
    const struct {
        int type;
        double hoursAgo;
        std::string fields;
    } records[] = {
        {7, 20, R"("data_1":")" + HoursAgo(20) + R"(","data_2":"")"},
        {1, 20, R"("data_1":"38.6","data_2":"C","data_3":"","data_4":"0","group_id":"g1")"},
        {1, 14, R"("data_1":"102.56","data_2":"F","data_3":"","data_4":"0","group_id":"g2")"},
        {1, 9, R"("data_1":"39.2","data_2":"C","data_3":"NFC","data_4":"1","group_id":"g3")"},
        {1, 3, R"("data_1":"37.4","data_2":"C","data_3":"","data_4":"0","group_id":"g4")"},
        {2, 13, R"("data_1":"0","data_2":"6","data_3":"1","data_4":"1")"},
        {2, 7, R"("data_1":"0","data_2":"4","data_3":"1","data_4":"2")"},
        {3, 14, R"("data_1":"15_0_0_0_0_0_0_0_0")"},
        {4, 12, R"("data_1":"1","data_2":"3_7")"},
        {4, 10, R"("data_1":"4","data_2":"1","memo":"Slept badly, drank well")"},
        {4, 8, R"("data_1":"5","data_2":"1")"},
        {4, 5, R"("data_1":"2","data_2":"")"},
    };
    int id = 100;
    std::vector<std::string> rows;
    for (const auto& r : records)
        rows.push_back("{\"_id\":\"" + std::to_string(++id) + "\",\"baby_id\":\"1\",\"type\":\"" +
                       std::to_string(r.type) + "\",\"date\":\"" + HoursAgo(r.hoursAgo) +
                       "\",\"last_update_de\":\"" + HoursAgo(r.hoursAgo) + "\"," + r.fields + "}");
    test::StoreAndSelectPersonOne(
        {R"({"_id":"1","name":"Ari","birthday":"2024-05-10 00:00:00","weight":"12.5","gender":"1",)"
         R"("is_delete":"0","last_update_de":"2026-01-01 00:00:00"})"},
        rows);
    run.StepFrames(5);
    return true;
}

std::vector<std::string> Screens() {
    std::string list =
        "ViewTimeline,ViewTimelineChart,ViewSettingUserInfo,ViewSpecialManage,"
        "ViewVaccineInputInoculationFever,PopupTutorial";
    if (const char* wanted = std::getenv("VESKO_GALLERY_SCREENS"); wanted && *wanted) list = wanted;
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) out.push_back(name);
    return out;
}

// A capture that shows a screen: more than one colour.
bool DrawsSomething(const engine::Texture2D& a_frame) {
    const engine::Color first = a_frame.GetPixel(0, a_frame.height() / 2);
    for (int y = 0; y < a_frame.height(); y += 7)
        for (int x = 0; x < a_frame.width(); x += 5) {
            const engine::Color c = a_frame.GetPixel(x, y);
            if (c.r != first.r || c.g != first.g || c.b != first.b) return true;
        }
    return false;
}

}  // namespace

TEST(ScreenGalleryCaptureTest, EveryListedScreenIsCapturedInKoreanAndEnglishOverASeededDiary) {
    TempDir dir;
    fs::path root = dir.Path();
    if (const char* keep = std::getenv("VESKO_GALLERY_DATA_DIR"); keep && *keep) root = keep;
    for (const auto& [language, suffix] : {std::pair{0, "ko"}, std::pair{1, "en"}}) {
        const fs::path data = root / (std::string("data-") + suffix);
        fs::remove_all(data);
        fs::create_directories(data);
        ASSERT_TRUE(SeedGallery(data, language)) << suffix;
        for (const std::string& screen : Screens()) {
            // Each run on a copy, so that no screen leaves state for the next one.
            const fs::path copy = dir.Path() / "run";
            fs::remove_all(copy);
            fs::copy(data, copy, fs::copy_options::recursive);
            const fs::path png = dir.Path() / (screen + "-" + suffix + ".png");
            const auto shot = test::CaptureProgram(
                {.data = copy, .open = screen, .png = png, .err = dir.Path() / "err.txt", .frames = 300});
            ASSERT_TRUE(shot.frame) << screen << " " << suffix << ": " << shot.err;
            EXPECT_TRUE(DrawsSomething(*shot.frame)) << screen << " " << suffix << " is one flat colour";
            test::KeepCapture(png, png.filename());
        }
    }
}
