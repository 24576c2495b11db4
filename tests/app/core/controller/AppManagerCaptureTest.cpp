// The controller's captures (an element, the screen to a texture, to the data folder, to the album) and its
// gallery and camera pickers with their permission and type toasts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/UIToast.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/media/Album.h"
#include "platform/phone/media/MediaPicker.h"
#include "tests/app/core/controller/AppManagerFixture.h"
#include "tests/platform/engine/ui/UiFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko;
using phone::MediaPicker;
using vesko::engine::Texture2D;
namespace fs = std::filesystem;

namespace {

// Drives the controller's captures and media pickers on a test engine and checks what reaches the
// callback, the disk or the toast. The fixture starts the controller under a clock held at this
// moment, whose single-digit fields make zero padding visible in file names. Its helpers turn
// callback captures into plain calls by stepping frames until an answer is stored. Table-driven
// tests reuse one controller and one toast across their cases, so they reset that shared state
// before a case acts.
constexpr DateTime kNow{2021, 3, 5, 14, 3, 9};

class AppManagerCaptureTest : public vesko::test::AppManagerFixture {
public:
    AppManagerCaptureTest() {
        // Set before the controller starts, so the media folders resolve inside the temporary
        // folder and album saves stay out of the user's own pictures.
        env.Set("XDG_PICTURES_DIR", (home.Path() / "Pictures").string())
            .Set("XDG_VIDEOS_DIR", (home.Path() / "Videos").string());
        DataManager::SetBool("PERMISSION_POPUP", true);
        // The clock never advances, so two captures in one test share a second and must be told
        // apart by a suffix.
        HTime::SetNow([] { return kNow; });
        engine().Extension<engine::RenderSystem>();
        SetScreen(1080, 1920);
        engine::Object::Create("Main Camera")->AddComponent<engine::Camera>();
        StartController();
        // Lets startup run first and then drops its toast, so that it is not mistaken for one
        // raised by the test.
        world.engine.StepPasses(3);
        UIToast::ClearToast();
    }
    // The clock override is static and would leak into later tests. This body runs before the base
    // destructor, so the controller is stopped with the normal clock back in place.
    ~AppManagerCaptureTest() override { HTime::ResetNow(); }

    void SetScreen(int a_nWidth, int a_nHeight) {
        engine::ScreenState& s = engine().screen();
        s.width = a_nWidth;
        s.height = a_nHeight;
        s.safeArea = {0, 0, static_cast<float>(a_nWidth), static_cast<float>(a_nHeight)};
    }
    // Gives an empty string both when there is no toast and when its text is blank, so callers
    // can't tell these apart. It reads the text component without asking whether the toast is
    // still visible.
    static std::string ToastText() {
        UIToast* toast = UIToast::current();
        engine::Text* text = toast ? toast->TextMessage.Get() : nullptr;
        return text ? text->text() : "";
    }
    // Steps until the callback has answered (the file saves run on a thread of their own).
    template <class T>
    T Wait(const std::shared_ptr<std::optional<T>>& a_answer) {
        // EXPECT rather than ASSERT, because ASSERT needs a void function. After a timeout the
        // caller gets a default value, so this failure is what separates a missing answer from a
        // genuine null texture or empty path.
        EXPECT_TRUE(StepUntil([&] { return a_answer->has_value(); })) << "no answer";
        return a_answer->value_or(T());
    }
    AppManager::Texture CaptureScreen(float a_fWidth, float a_fHeight) {
        // Shared with the callback, so an answer that arrives after the wait gave up still writes
        // to live memory.
        auto answer = std::make_shared<std::optional<AppManager::Texture>>();
        app->CaptureScreenAndLoadTexture([answer](AppManager::Texture a_t) { *answer = std::move(a_t); },
                                         a_fWidth, a_fHeight);
        return Wait(answer);
    }
    std::string SaveScreen(std::string a_strFolder) {
        auto answer = std::make_shared<std::optional<std::string>>();
        // Both limits are 0, which keeps the full screen size. An empty folder selects .Capture in
        // the data folder.
        app->CaptureScreenAndSaveToStorage([answer](std::string a_s) { *answer = std::move(a_s); }, 0, 0,
                                           std::move(a_strFolder));
        return Wait(answer);
    }
    // A whole PNG image under the name.
    fs::path Png(const std::string& a_strName) {
        const fs::path path = home.Path() / a_strName;
        // The bytes are PNG whatever extension the name has. The copy throws if the target exists,
        // so a name can be used only once per test.
        fs::copy_file(test::TestEngine::SourceFolder() / "resources/assets/Images/Popup/picker_check_on.png",
                      path);
        return path;
    }
    MediaPicker& picker() { return MediaPicker::Of(engine()); }

    // Declared before env and so destroyed after it: the folder outlives the variables that point
    // into it.
    test::TempDir home;
    test::ScopedEnv env;
};

struct ShrinkCase {
    const char* name;
    int screenWidth, screenHeight;
    float width, height;
    int expectWidth, expectHeight;
};

TEST_F(AppManagerCaptureTest, TheScreenCaptureShrinksOnlyWhenALimitIsSmaller) {
    // One limit scales both sides: width 540 on a 1080 wide screen is a factor of 0.5, so 1920
    // becomes 960. Zero or a negative value means no limit, and limits of 2000 by 4000 do not
    // enlarge the image.
    const ShrinkCase cases[] = {
        {"both limits 0", 1080, 1920, 0, 0, 1080, 1920},
        {"width 540", 1080, 1920, 540, 0, 540, 960},
        {"height 960", 1080, 1920, 0, 960, 540, 960},
        {"limits at the size", 1080, 1920, 1080, 1920, 1080, 1920},
        {"limits above the size", 1080, 1920, 2000, 4000, 1080, 1920},
        {"negative limits", 720, 1280, -1, -1, 720, 1280},
    };
    for (const ShrinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreen(c.screenWidth, c.screenHeight);
        world.engine.StepFrame();
        const AppManager::Texture texture = CaptureScreen(c.width, c.height);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width(), c.expectWidth);
        EXPECT_EQ(texture->height(), c.expectHeight);
        EXPECT_EQ(texture->format(), engine::TextureFormat::RGB24);
    }
}

TEST_F(AppManagerCaptureTest, ScreenCapturesAreNamedByTheMomentAndKeepEachOther) {
    SetScreen(108, 192);
    world.engine.StepFrame();
    const std::string home1 = SaveScreen("");
    EXPECT_EQ(home1, HResLoader::GetHomeDirPath("capture_20210305140309.png", ".Capture"));
    EXPECT_EQ(fs::path(home1).parent_path(), world.engine.te().dataFolder() / ".Capture");
    const std::string home2 = SaveScreen("");
    EXPECT_EQ(fs::path(home2).filename(), "capture_20210305140309_1.png")
        << "the same second keeps the first";

    const fs::path folder = home.Path() / "Shots";
    // The suffix depends on what the target folder already holds, so in this empty one the name is
    // plain again.
    fs::create_directories(folder);
    const std::string own = SaveScreen(folder.string());
    EXPECT_EQ(own, folder.string() + "/capture_20210305140309.png");
    // Decoding the first file after the second save also shows that its content survived.
    for (const std::string& path : {home1, home2, own}) {
        const auto decoded = engine::ImageCodec::DecodeFile(path);
        ASSERT_TRUE(decoded) << path;
        EXPECT_EQ(decoded->width(), 108);
        EXPECT_EQ(decoded->height(), 192);
    }
}

TEST_F(AppManagerCaptureTest, AScreenCaptureThatCannotBeWrittenAnswersEmpty) {
    SetScreen(108, 192);
    world.engine.StepFrame();
    // A regular file where the folder should be makes the write fail. The failure must still reach
    // the callback, as an empty path.
    const fs::path blocked = home.Write("blocked", "a file, not a folder");
    EXPECT_EQ(SaveScreen(blocked.string()), "");
    EXPECT_TRUE(fs::is_regular_file(blocked));
}

TEST_F(AppManagerCaptureTest, TheAlbumGetsTheMomentsNameAndTheShrinkRule) {
    SetScreen(216, 384);
    world.engine.StepFrame();
    // This capture takes no callback, so the test runs its task for a few frames and then looks
    // for the file. The limit 108 halves 216 by 384 to 108 by 192.
    app->StartFrameTask(app->CaptureScreenAndSaveToAlbum(108, 0));
    world.engine.StepPasses(3);
    const fs::path saved = phone::Album::FolderOf(Language::GetString("APP_NAME")) / "20210305_140309.jpg";
    ASSERT_TRUE(fs::exists(saved)) << saved;
    const auto decoded = engine::ImageCodec::DecodeFile(saved);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 108);
    EXPECT_EQ(decoded->height(), 192);

    auto texture = Texture2D::Create(40, 20, engine::TextureFormat::RGB24);
    // A given name is kept with its own extension, and no frame is stepped here, so the file must
    // exist when the call returns.
    app->SaveTextureToAlbum(texture, "named.png", 0, 0);
    EXPECT_TRUE(fs::exists(saved.parent_path() / "named.png"));
    EXPECT_EQ(fs::path(home.Path() / "Pictures").string(), engine::PicturesFolder().string());
}

TEST_F(AppManagerCaptureTest, AnElementCaptureIsScaleTimesItsSize) {
    SetScreen(540, 960);
    engine::Canvas* canvas = test::ui::MakeCanvas("Canvas", 0, false);
    engine::CanvasScaler* scaler = test::ui::AddDesignScaler(*canvas);
    engine::RectTransform* element = test::ui::MakeRect(&canvas->object(), "Element", {0, 0}, {800, 600});
    world.engine.StepPasses(3);
    const float scale = canvas->object().localScale().x;
    // The sizes below rest on this scale: 800 by 600 units at 0.5 give 400 by 300 pixels.
    ASSERT_FLOAT_EQ(scale, 0.5f);

    auto answer = std::make_shared<std::optional<AppManager::Texture>>();
    app->CaptureRectTransform([answer](AppManager::Texture a_t) { *answer = std::move(a_t); }, element,
                              scaler);
    const AppManager::Texture texture = Wait(answer);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 400);
    EXPECT_EQ(texture->height(), 300);
    EXPECT_EQ(texture->format(), engine::TextureFormat::RGBA32);

    const AppManager::Texture awaited = Await(app->CaptureRectTransformAsync(element, scaler));
    ASSERT_TRUE(awaited);
    EXPECT_EQ(awaited->width(), 400);
    EXPECT_FALSE(Await(app->CaptureRectTransformAsync(nullptr, scaler))) << "no element: none";
}

// The answer is a function because its files belong in the running fixture's temporary folder. It
// can return no value for a cancelled pick, or an empty path, which is a separate case.
struct PhotoCase {
    const char* name;
    std::function<std::optional<std::string>(AppManagerCaptureTest&)> answer;
    bool accepted;
};

TEST_F(AppManagerCaptureTest, APickedPhotoMustBeAJpegOrPngImage) {
    // Name and content are both checked. The same PNG bytes pass as .PNG and .jpg but fail as
    // .gif, while broken.png has a good name and fails on its bytes.
    const PhotoCase cases[] = {
        {"upper-case .PNG", [](auto& a_t) { return a_t.Png("photo.PNG").string(); }, true},
        {".jpg name holding PNG bytes", [](auto& a_t) { return a_t.Png("photo.jpg").string(); }, true},
        {".gif", [](auto& a_t) { return a_t.Png("photo.gif").string(); }, false},
        {"not decodable", [](auto& a_t) { return a_t.home.Write("broken.png", "not an image").string(); },
         false},
        {"cancelled", [](auto&) { return std::optional<std::string>(); }, false},
        {"empty path", [](auto&) { return std::optional<std::string>(""); }, false},
    };
    for (const PhotoCase& c : cases) {
        SCOPED_TRACE(c.name);
        UIToast::ClearToast();
        // ToastText reads whatever text the component holds, so a refusal left by the previous
        // case would end the wait early and pass for this one's.
        if (UIToast* toast = UIToast::current(); toast && toast->TextMessage) toast->TextMessage->SetText("");
        const std::optional<std::string> path = c.answer(*this);
        picker().ScriptGalleryAnswer(path);
        std::vector<std::optional<std::string>> got;
        app->PickPhotoFromAlbum([&got](std::optional<std::string> a_p) { got.push_back(std::move(a_p)); },
                                512);
        // The decode check runs on a worker: the answer or the toast lands some frames later.
        ASSERT_TRUE(world.StepUntil([&] { return !got.empty() || ToastText() != ""; }));
        // Extra frames give a second answer, or a toast following an accepted photo, time to show
        // up.
        world.engine.StepPasses(3);
        if (c.accepted) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], path);
            EXPECT_EQ(ToastText(), "");
        } else {
            // A refused photo never reaches the callback, not even as an empty answer, and
            // cancelling counts as refused too.
            EXPECT_TRUE(got.empty());
            EXPECT_EQ(ToastText(), Language::GetString("NOT_SUPPORT_IMAGE"));
        }
    }
    EXPECT_EQ(picker().opened().front(), "gallery image/*");
}

TEST_F(AppManagerCaptureTest, AVideoPathPassesUnchanged) {
    // The test never creates this file, and its extension is one the photo picker refuses, so a
    // pass shows that neither is checked for videos. A cancelled pick reaches the callback as no
    // value.
    for (const std::optional<std::string>& path :
         {std::optional<std::string>("/videos/clip.gif"), std::optional<std::string>()}) {
        picker().ScriptGalleryAnswer(path);
        std::vector<std::optional<std::string>> got;
        app->PickVideoFromAlbum([&got](std::optional<std::string> a_p) { got.push_back(std::move(a_p)); });
        world.engine.StepPasses(3);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], path);
    }
    EXPECT_EQ(picker().opened().front(), "gallery video/*");
}

TEST_F(AppManagerCaptureTest, ARefusedPermissionShowsTheToastAndPicksNothing) {
    using Call = std::function<void(AppManager&, AppManager::GalleryCallback)>;
    const std::pair<const char*, Call> calls[] = {
        {MediaPicker::kGalleryPermission,
         [](AppManager& a_a, auto a_cb) { a_a.PickPhotoFromAlbum(a_cb, 0); }},
        {MediaPicker::kGalleryPermission, [](AppManager& a_a, auto a_cb) { a_a.PickVideoFromAlbum(a_cb); }},
        {MediaPicker::kCameraPermission, [](AppManager& a_a, auto a_cb) { a_a.TakePicture(a_cb, 1920); }},
        {MediaPicker::kCameraPermission, [](AppManager& a_a, auto a_cb) { a_a.RecordVideo(a_cb); }},
    };
    for (const auto& [permission, call] : calls) {
        SCOPED_TRACE(permission);
        // Clears the refusal of the previous case, so only the permission under test is denied.
        permissions().Reset();
        permissions().Refuse(permission);
        UIToast::ClearToast();
        if (UIToast* toast = UIToast::current(); toast && toast->TextMessage) toast->TextMessage->SetText("");
        int answers = 0;
        call(*app, [&answers](std::optional<std::string>) { ++answers; });
        world.engine.StepPasses(3);
        EXPECT_EQ(answers, 0);
        EXPECT_EQ(ToastText(), Language::GetString("PERMISSION_POPUP_ALERT"));
        EXPECT_NE(ToastText(), Language::GetString("COMMON_ERROR_ALERT_99")) << "not the maintenance notice";
        // If the text were missing, an absent toast would equal it and the first comparison would
        // pass with nothing shown.
        EXPECT_FALSE(ToastText().empty());
    }
}

TEST_F(AppManagerCaptureTest, TheCameraAnswerGoesToTheCallbackUnchanged) {
    std::vector<std::optional<std::string>> got;
    app->TakePicture([&got](std::optional<std::string> a_p) { got.push_back(std::move(a_p)); }, 1920);
    app->RecordVideo([&got](std::optional<std::string> a_p) { got.push_back(std::move(a_p)); });
    world.engine.StepPasses(3);
    // Both requests are made before any frame runs, and each must answer exactly once with no
    // value.
    EXPECT_EQ(got, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}))
        << "a desktop has none";
    EXPECT_EQ(picker().opened(), (std::vector<std::string>{"camera photo 1920", "camera video"}));
}

}  // namespace
