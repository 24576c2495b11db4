#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "apps/phone/PhoneStart.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupPermission.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/support/PhoneProcess.h"

extern char** environ;

namespace vesko::test {

// Runs the built phone program with the arguments, stdin and stdout on /dev/null and stderr into a_err; its
// exit code, or -1 when it could not be started or did not exit.
inline int RunProgram(const std::vector<std::string>& a_args, const std::filesystem::path& a_err) {
    std::vector<std::string> args{VESKO_PHONE_PROGRAM};
    args.insert(args.end(), a_args.begin(), a_args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, a_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadText(const std::filesystem::path& a_path) {
    std::ifstream in(a_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A headless run of the program that writes its capture.
struct CaptureRun {
    std::filesystem::path data{};      // the data folder
    std::string open{};                // the screen or popup opened by name; "" for none
    std::filesystem::path png{};       // where the capture is written
    std::filesystem::path err{};       // where its standard error goes
    int frames = 120;                  // frames run before the capture
    std::vector<std::string> extra{};  // further arguments, after the others
};

// What the run gave: the capture, null when the program failed or wrote none (the failure recorded with its
// standard error), and that standard error.
struct ProgramCapture {
    std::shared_ptr<engine::Texture2D> frame;
    std::string err;
};

inline ProgramCapture CaptureProgram(const CaptureRun& a_run) {
    std::vector<std::string> args{"--headless", "--data-dir", a_run.data.string(), "--frames",
                                  std::to_string(a_run.frames)};
    if (!a_run.open.empty()) args.insert(args.end(), {"--open", a_run.open});
    args.insert(args.end(), {"--capture", a_run.png.string()});
    args.insert(args.end(), a_run.extra.begin(), a_run.extra.end());
    ProgramCapture shot;
    const int code = RunProgram(args, a_run.err);
    shot.err = ReadText(a_run.err);
    EXPECT_EQ(code, 0) << a_run.png.filename() << ": " << shot.err;
    if (code != 0) return shot;
    shot.frame = engine::ImageCodec::DecodeFile(a_run.png);
    EXPECT_TRUE(shot.frame) << a_run.png.filename() << ": " << shot.err;
    return shot;
}

// With VESKO_ROAD_CAPTURE_DIR naming a folder, a copy of the capture there under that name, to look at; a
// copy that fails is no failure of the test.
inline void KeepCapture(const std::filesystem::path& a_png, const std::filesystem::path& a_name) {
    if (const char* keep = std::getenv("VESKO_ROAD_CAPTURE_DIR"); keep && *keep) {
        std::error_code ec;
        std::filesystem::copy_file(a_png, std::filesystem::path(keep) / a_name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
}

// A place on a frame as fractions of its width and height from the lower-left corner, and the colour
// expected there.
struct ColorProbe {
    const char* what;
    double x = 0, y = 0;
    engine::Color color;
};

// The frame's colour at the probe is within a tenth of the expected one in each channel.
inline void ExpectColor(const engine::Texture2D& a_frame, const ColorProbe& a_probe, const char* a_szWhere) {
    const engine::Color c = a_frame.GetPixel(static_cast<int>(a_probe.x * a_frame.width()),
                                             static_cast<int>(a_probe.y * a_frame.height()));
    const float diff = std::max({std::fabs(c.r - a_probe.color.r), std::fabs(c.g - a_probe.color.g),
                                 std::fabs(c.b - a_probe.color.b)});
    EXPECT_LT(diff, 0.1f) << a_szWhere << ": " << a_probe.what << " at " << a_probe.x << ", " << a_probe.y
                          << " is " << c.r << " " << c.g << " " << c.b;
}

// A local guest as a past start left it, whose main-screen start prompts are behind it: the start signs it in
// by itself and routes to the main screen once the permission popup of a first start is answered. True once
// the main screen is on top.
inline bool StartLocalGuest(PhoneProcess& a_run) {
    for (const char* key : {"SKIP_BEFORE_USING_NORVELANTH", "SKIP_INTRO", "TUTORIAL_01_SKIP"})
        DataManager::SetBool(key, true);
    DataManager::SetEncryptedString("LAST_LOGIN_ID", ApiManager::kLocalGuestID);
    DataManager::SetString("NON_REGISTED_GUEST_CREATE_TIME", HString::ToDateTimeToA(HTime::Now()));
    if (!StartPhoneEdition(a_run.engine())) return false;
    if (!a_run.StepUntil([] { return AppData::current().user.UserNo == -1; })) return false;
    const bool onMain = a_run.StepUntil([] {
        if (PopupPermission* permission = PopupPermission::current()) permission->OnBtnClose();
        Navigation* nav = Navigation::current();
        HView* top = nav ? nav->GetTopView() : nullptr;
        return top && top->object().name() == "ViewMain";
    });
    a_run.StepFrames(10);
    return onMain;
}

// An adult person 1, whom the vaccination screens are filled in for.
inline constexpr const char* kAdultPersonOne =
    R"({"_id":"1","name":"a","birthday":"1990-01-01 00:00:00","weight":"60","gender":"1","is_delete":"0",)"
    R"("last_update_de":"2026-01-01 00:00:00"})";

// The people, then the records, stored for the signed-in guest, and person 1 selected.
inline void StoreAndSelectPersonOne(const std::vector<std::string>& a_people,
                                    const std::vector<std::string>& a_records = {}) {
    AppData& model = AppData::current();
    for (const std::string& person : a_people)
        EXPECT_TRUE(model.dbFever->FromBabyDataString(person)) << person;
    for (const std::string& record : a_records)
        EXPECT_TRUE(model.dbFever->FromMDDataString(record)) << record;
    model.DataCache.UpdateBabyListCache();
    model.DataCache.SetSelBabyID(1);
}

// The folder left as a local guest's first start leaves it, main screen reached, for a run of the program.
inline bool SeedLocalGuest(const std::filesystem::path& a_data) {
    PhoneProcess run(a_data);
    return StartLocalGuest(run);
}

}  // namespace vesko::test
