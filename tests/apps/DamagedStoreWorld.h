#pragma once

// A data folder seeded through `vesko` (a member's child and twenty readings), to be damaged as a phone's
// storage can damage it before the program starts from it again.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/app/AppWorld.h"

namespace vesko::test {

namespace fs = std::filesystem;

inline constexpr int kReadings = 20;
inline constexpr int64_t kChild = 1000;

// The first text of the popup on top; "" without one.
inline std::string TopPopupText(const std::vector<std::string>& a_candidates) {
    Navigation* nav = Navigation::current();
    HPopup* popup = nav ? nav->GetCurPopup() : nullptr;
    if (!popup || !popup->object().GetComponent<PopupAlert>()) return {};
    std::string found;
    popup->object().Walk(true, [&](const engine::Object& a_o) {
        const auto* text = a_o.GetComponent<engine::Text>();
        for (const std::string& candidate : a_candidates)
            if (text && text->text() == candidate) found = candidate;
        return found.empty();
    });
    return found;
}

inline std::vector<char> Bytes(const fs::path& a_file) {
    std::ifstream in(a_file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A test name of letters and digits only.
inline std::string CaseName(const char* a_szName) {
    std::string name;
    for (const char* c = a_szName; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name.push_back(*c);
    return name;
}

class DamagedStoreRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.SeedLogin({.userNo = 12,
                         .id = "mira",
                         .password = "pw 1",
                         .credential = "tok-mira",
                         .record = {{"user_type", "0"}, {"email", "mira@example.com"}}});
        world.SeedSetting("SKIP_INTRO", 1);
    }

    bool OnMain() {
        return world.StepUntil([&] { return AppWorld::MainScreenSettled(); });
    }

    // A member's child and readings, saved by the program; the diary's path.
    fs::path SeedDiary() {
        EXPECT_TRUE(world.Start());
        EXPECT_TRUE(OnMain());
        EXPECT_TRUE(world.SeedChild({{"_id", std::to_string(kChild)},
                                     {"name", "Ari"},
                                     {"birthday", "2024-03-01 00:00:00"},
                                     {"weight", "10"}}));
        for (int i = 0; i < kReadings; ++i)
            EXPECT_TRUE(world.SeedRecord({{"_id", std::to_string(2000 + i)},
                                          {"baby_id", std::to_string(kChild)},
                                          {"type", "1"},
                                          {"data_1", "38." + std::to_string(i % 10)},
                                          {"data_2", "C"},
                                          {"data_4", "0"}},
                                         std::chrono::minutes(10 * (i + 1))));
        const fs::path file = AppData::current().dbFever->GetDBPath();
        world.Stop();
        return file;
    }

    // The files beside a_file that keep it aside.
    static std::vector<fs::path> SetAside(const fs::path& a_file) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(a_file.parent_path())) {
            const std::string name = entry.path().filename().string();
            const bool companion =
                name.ends_with("-journal") || name.ends_with("-wal") || name.ends_with("-shm");
            if (name.starts_with(a_file.filename().string() + ".damaged-") && !companion)
                found.push_back(entry.path());
        }
        return found;
    }

    // Answers the alert on top with OK.
    void AnswerOK() {
        Navigation* nav = Navigation::current();
        HPopup* popup = nav ? nav->GetCurPopup() : nullptr;
        PopupAlert* alert = popup ? popup->object().GetComponent<PopupAlert>() : nullptr;
        ASSERT_NE(alert, nullptr);
        alert->OnBtnOK();
        world.StepFrames(3);
    }

    // The diary files of the folder (32 hexadecimal digits and ".bytes").
    std::vector<fs::path> Diaries() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(world.dataFolder()))
            if (entry.path().extension() == ".bytes" && entry.path().stem().string().size() == 32)
                found.push_back(entry.path());
        return found;
    }

    AppWorld world;
};

}  // namespace vesko::test
