/*
 * Drives the media picker through permissions, the desktop camera, scripted gallery answers and
 * the real chooser. A pick returns its permission at once, while the path, or none, comes later
 * through the answer callback, which the tests collect in a list. Answers the picker makes without
 * the chooser wait for a frame; those from the chooser's buttons come straight from OK or Cancel.
 * The tests therefore check the list both before and after stepping frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/ui/Button.h"
#include "platform/phone/media/MediaPicker.h"
#include "platform/phone/permissions/Permissions.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiDriver.h"

using vesko::phone::MediaPicker;
using vesko::phone::Permissions;
using vesko::test::ScopedEnv;
using vesko::test::TempDir;
using vesko::test::TestEngine;
using vesko::test::UiDriver;
using Permission = MediaPicker::Permission;
namespace fs = std::filesystem;

namespace {

// A picker whose pictures and videos folders are temporary ones, with the answers it gave.
struct PickerWorld {
    // The order of the members matters, as they are destroyed in reverse: the driver goes before
    // the engine it refers to, and the engine goes before the environment is given back and the
    // folder is removed.
    TempDir home;
    ScopedEnv env;
    TestEngine te;
    UiDriver ui{te};
    std::vector<std::optional<std::string>> answers;

    // The folders are set in the environment before any test asks for the picker, so a pick looks
    // into the temporary home and not into the pictures of whoever runs the tests.
    PickerWorld() {
        env.Set("XDG_PICTURES_DIR", (home / "Pictures").string())
            .Set("XDG_VIDEOS_DIR", (home / "Videos").string());
        ui.SetScreenSize(1080, 1920);
        te.StepFrame();
    }
    MediaPicker& picker() { return MediaPicker::Of(te.engine()); }
    // The callback holds a pointer to this world, so the world must stay where it is for as long
    // as an answer may still arrive.
    MediaPicker::Answer Recorder() {
        return [this](std::optional<std::string> a_path) { answers.push_back(std::move(a_path)); };
    }
    // A file that many minutes after a fixed moment.
    fs::path File(const std::string& a_rel, int a_nMinutes) {
        const fs::path p = home.Write(a_rel, "x");
        // Set after the write, which stamps the file with the current time; the minutes alone then
        // decide which file is newer.
        fs::last_write_time(
            p, fs::file_time_type(std::chrono::hours(24 * 365 * 50)) + std::chrono::minutes(a_nMinutes));
        return p;
    }
};

}  // namespace

TEST(MediaPickerTest, ARefusedPermissionOpensNothingAndNeverAnswers) {
    struct Case {
        const char* name;
        const char* permission;
        std::function<Permission(MediaPicker&, MediaPicker::Answer)> open;
    };
    // Binds the four ways of opening to one signature, so that the same checks run on gallery and
    // camera with the permission that belongs to each.
    const Case cases[] = {
        {"gallery photo", MediaPicker::kGalleryPermission,
         [](MediaPicker& p, MediaPicker::Answer a) {
             return p.PickFromGallery("", "image/*", std::move(a));
         }},
        {"gallery video", MediaPicker::kGalleryPermission,
         [](MediaPicker& p, MediaPicker::Answer a) {
             return p.PickFromGallery("Select a video", "video/*", std::move(a));
         }},
        {"camera photo", MediaPicker::kCameraPermission,
         [](MediaPicker& p, MediaPicker::Answer a) { return p.TakePicture(1920, std::move(a)); }},
        {"camera video", MediaPicker::kCameraPermission,
         [](MediaPicker& p, MediaPicker::Answer a) { return p.RecordVideo(std::move(a)); }},
    };
    for (const auto& c : cases) {
        // A new world for each case keeps a refusal from reaching the next one.
        PickerWorld w;
        Permissions::Of(w.te.engine()).Refuse(c.permission);
        // This answer is ready to be given. If the refusal did not stop the pick first, the path
        // would turn up in the list within the five frames below.
        w.picker().ScriptGalleryAnswer("/never/given.jpg");
        EXPECT_EQ(c.open(w.picker(), w.Recorder()), Permission::Refused) << c.name;
        w.te.StepFrames(5);
        EXPECT_TRUE(w.answers.empty()) << c.name;
        EXPECT_TRUE(w.picker().opened().empty()) << c.name;
        EXPECT_FALSE(w.picker().chooser().shown()) << c.name;
        EXPECT_TRUE(Permissions::Of(w.te.engine()).Requests().empty())
            << c.name << ": the caller asks, not the picker";
    }
}

TEST(MediaPickerTest, TheDesktopCameraAnswersNoneOnALaterFrame) {
    PickerWorld w;
    EXPECT_EQ(w.picker().TakePicture(1920, w.Recorder()), Permission::Granted);
    EXPECT_EQ(w.picker().RecordVideo(w.Recorder()), Permission::Granted);
    EXPECT_TRUE(w.answers.empty()) << "never inside the call";
    // One frame delivers both waiting answers.
    w.te.StepFrame();
    EXPECT_EQ(w.answers, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(w.picker().opened(), (std::vector<std::string>{"camera photo 1920", "camera video"}));
    EXPECT_EQ(w.picker().TakePicture(0, nullptr), Permission::Granted) << "an answer may be left out";
    // The frame is needed for the check: only when the waiting answer comes due would calling an
    // empty callback fail.
    w.te.StepFrame();
}

TEST(MediaPickerTest, ScriptedGalleryAnswersComeInOrderWithoutTheChooser) {
    PickerWorld w;
    // The empty entry in the middle stands for a cancelled pick and must keep its place. Without
    // it the video's path would go to the second picture pick.
    const std::vector<std::optional<std::string>> scripted{"/home/u/Pictures/shot.PNG", std::nullopt,
                                                           "/home/u/Videos/clip.mp4"};
    // The answers are queued before the picks, and each pick takes the next one. This is why the
    // chooser stays closed even though the temporary folders hold nothing to list.
    for (const auto& s : scripted) w.picker().ScriptGalleryAnswer(s);
    w.picker().PickFromGallery("", "image/*", w.Recorder());
    w.picker().PickFromGallery("", "image/*", w.Recorder());
    w.picker().PickFromGallery("Select a video", "video/*", w.Recorder());
    EXPECT_FALSE(w.picker().chooser().shown());
    EXPECT_TRUE(w.answers.empty());
    w.te.StepFrame();
    EXPECT_EQ(w.answers, scripted);
    EXPECT_EQ(w.picker().opened(),
              (std::vector<std::string>{"gallery image/*", "gallery image/*", "gallery video/*"}));
}

TEST(MediaPickerTest, TheChooserListsThePicturesNewestFirstAndOkHandsTheSelectedOneOver) {
    PickerWorld w;
    const fs::path older = w.File("Pictures/older.jpg", 1);
    const fs::path newest = w.File("Pictures/Vesko/20210305_140309.jpg", 30);
    const fs::path shot = w.File("Pictures/shot.PNG", 20);
    // The text file and the video are newer than the three pictures, at 40 and 50 minutes against
    // 30, 20 and 1, so a wrong filter would show at the top of the list.
    w.File("Pictures/notes.txt", 40);
    w.File("Videos/clip.mp4", 50);
    ASSERT_EQ(w.picker().PickFromGallery("", "image/*", w.Recorder()), Permission::Granted);
    auto& chooser = w.picker().chooser();
    ASSERT_TRUE(chooser.shown());
    std::vector<fs::path> listed;
    for (const auto& f : chooser.files()) listed.push_back(f.path);
    EXPECT_EQ(listed, (std::vector<fs::path>{newest, shot, older}));
    EXPECT_EQ(w.ui.TextOf("MediaChooser/Dim/Card/Title"), "Pictures")
        << "an empty title shows the folder's name";
    EXPECT_EQ(w.ui.TextOf("MediaChooser/Dim/Card/List/Content/Row1/Name"), "shot.PNG");

    auto* ok = w.ui.Find("MediaChooser/Dim/Card/BtnOk")->GetComponent<vesko::engine::Button>();
    EXPECT_FALSE(ok->interactable()) << "nothing selected yet";
    // The tap finds the button and reports true, but a button that is not interactable does not
    // act on it.
    EXPECT_TRUE(w.ui.Tap("MediaChooser/Dim/Card/BtnOk"));
    w.te.StepFrames(2);
    // Calling Ok directly goes round the disabled button, so this checks the chooser's own guard
    // against an empty selection.
    chooser.Ok();
    EXPECT_TRUE(w.answers.empty()) << "OK without a selection does nothing";
    EXPECT_TRUE(chooser.shown());

    EXPECT_TRUE(w.ui.Tap("MediaChooser/Dim/Card/List/Content/Row2"));
    EXPECT_TRUE(w.ui.Tap("MediaChooser/Dim/Card/List/Content/Row1"));
    // Rows count from 0 in the sorted list: newest is 0, shot.PNG is 1 and older is 2. Row 2 was
    // tapped first, so the selection has moved and not grown.
    EXPECT_EQ(chooser.selected(), 1u) << "the last tap selects";
    EXPECT_TRUE(ok->interactable());
    EXPECT_TRUE(w.ui.Tap("MediaChooser/Dim/Card/BtnOk"));
    EXPECT_EQ(w.answers, (std::vector<std::optional<std::string>>{shot.string()}));
    EXPECT_FALSE(chooser.shown());
    // The chooser counts as closed at once, but its canvas is looked for only after frames have
    // run, which also gives a second answer the time to appear.
    w.te.StepFrames(2);
    EXPECT_EQ(w.ui.Find("MediaChooser"), nullptr) << "the chooser's canvas is gone";
    EXPECT_EQ(w.answers.size(), 1u) << "one answer per pick";
}

TEST(MediaPickerTest, CancelAnswersNoneAndVideosComeFromTheVideosFolder) {
    PickerWorld w;
    const fs::path clip = w.File("Videos/clip.mp4", 5);
    w.File("Videos/cover.jpg", 6);
    w.File("Pictures/film.mp4", 7);
    w.picker().PickFromGallery("Select a video", "video/*", w.Recorder());
    auto& chooser = w.picker().chooser();
    ASSERT_EQ(chooser.files().size(), 1u);
    EXPECT_EQ(chooser.files()[0].path, clip);
    EXPECT_EQ(w.ui.TextOf("MediaChooser/Dim/Card/Title"), "Select a video");
    // A row is selected before cancelling, to show that Cancel answers none even when there is a
    // path it could give.
    EXPECT_TRUE(w.ui.Tap("MediaChooser/Dim/Card/List/Content/Row0"));
    EXPECT_TRUE(w.ui.Tap("MediaChooser/Dim/Card/BtnCancel"));
    EXPECT_EQ(w.answers, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_FALSE(chooser.shown());
}

TEST(MediaPickerTest, AnEmptyFolderAnUnknownTypeAndASecondPickWhileOpen) {
    PickerWorld w;
    w.picker().PickFromGallery("", "image/*", w.Recorder());
    auto& chooser = w.picker().chooser();
    ASSERT_TRUE(chooser.shown());
    EXPECT_EQ(w.ui.TextOf("MediaChooser/Dim/Card/List/Empty"),
              "No pictures in " + (w.home / "Pictures").string());

    // The chooser holds one pick at a time. The second is answered with none on the next frame,
    // and neither the title nor the waiting answer of the first is touched.
    w.picker().PickFromGallery("", "video/*", w.Recorder());
    w.te.StepFrame();
    EXPECT_EQ(w.answers, (std::vector<std::optional<std::string>>{std::nullopt}))
        << "the second pick answers none";
    EXPECT_TRUE(chooser.shown()) << "the first stays open";
    EXPECT_EQ(w.ui.TextOf("MediaChooser/Dim/Card/Title"), "Pictures");

    chooser.Cancel();
    // A type that is not known opens no chooser and answers none a frame later. That makes three
    // answers in all: the second pick, the cancelled first one and this one.
    w.picker().PickFromGallery("", "application/pdf", w.Recorder());
    EXPECT_FALSE(chooser.shown());
    w.te.StepFrame();
    EXPECT_EQ(w.answers.size(), 3u);
    EXPECT_EQ(w.answers.back(), std::nullopt);
}

TEST(MediaPickerTest, AnAnswerMayOpenTheGalleryAgain) {
    PickerWorld w;
    const fs::path a = w.File("Pictures/a.jpg", 1);
    int answered = 0;
    // The callback has to be a named std::function because it passes itself on. It picks again
    // only when it got a path, so a cancel ends the chain.
    std::function<void(std::optional<std::string>)> again = [&](std::optional<std::string> a_path) {
        ++answered;
        if (a_path) w.picker().PickFromGallery("", "image/*", again);
    };
    w.picker().PickFromGallery("", "image/*", again);
    w.picker().chooser().Select(0);
    // The answer runs inside Ok. The chooser must have closed the first pick by then, or the new
    // one would count as a second pick while open and get none.
    w.picker().chooser().Ok();
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(w.picker().chooser().shown()) << "the chooser opened from the answer";
    // Removing the first pick's canvas must not take the new one with it, so the frames run before
    // the lookup.
    w.te.StepFrames(2);
    EXPECT_NE(w.ui.Find("MediaChooser"), nullptr);
    EXPECT_TRUE(w.ui.Tap("MediaChooser/Dim/Card/BtnCancel"));
    EXPECT_EQ(answered, 2);
}
