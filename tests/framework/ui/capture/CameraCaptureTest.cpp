/*
 * Drives CameraCapture through real rendering and checks the pixels that come out. A capture
 * copies a layout into the view of a second camera, renders that view to a texture over several
 * frames, and hands the result to a callback, an awaitable or a PNG file. CaptureWorld builds the
 * scene with a layout of two colours, so that a shifted, mirrored or wrongly scaled picture shows
 * in a few sampled points. The tests step frames by hand, with a limit, until an answer arrives.
 * The later ones cover file names, keyboard shortcuts, the start scene's own camera and tall
 * captures joined from strips.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/ui/capture/CameraCapture.h"
#include "framework/ui/navigation/HViewLoader.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Task.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/render/CaptureCamera.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/Camera.h"
#include "tests/platform/engine/render/RenderFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/framework/ScreenFixture.h"
#include "tests/support/framework/StartSceneFixture.h"

using namespace vesko::test::ui;
using vesko::CameraCapture;
using vesko::DateTime;
using vesko::HResLoader;
using vesko::HTime;
using vesko::test::RenderWorld;
using Texture = CameraCapture::Texture;

namespace {

constexpr Color32 kRed{220, 30, 30, 255};
constexpr Color32 kBlue{30, 60, 220, 255};
constexpr Color32 kBackground{20, 40, 60, 255};
constexpr DateTime kNow{2025, 5, 6, 7, 8, 9};
// Spells the fields of kNow in order, those after the year padded to two digits. The two constants
// have to be changed together.
constexpr const char* kFileName = "capture_20250506070809.png";

Color32 At(const Texture2D& a_texture, int a_nX, int a_nY) {
    return ToColor32(a_texture.GetPixel(a_nX, a_nY));
}

// The local clock stands still for the file names.
struct FixedNow {
    // Replaces the clock for the whole process until the destructor restores it, so the object has
    // to stay alive until each save has picked its name.
    explicit FixedNow(DateTime a_now) {
        HTime::SetNow([a_now] { return a_now; });
    }
    ~FixedNow() { HTime::ResetNow(); }
};

// A running dispatcher and renderer; a main camera; a canvas scaling the 1080 x 1920 design to the screen
// with a red left half and an 800 x 600 layout at (100, 1000) whose left half is red and right half blue; the
// capture camera with its view on a canvas of its own. The layout is the shortcut's target.
struct CaptureWorld {
    ScreenWorld sw;
    // These pointers own nothing. A test that destroys the component or its object must not use
    // them for it afterwards.
    Camera* mainCamera = nullptr;
    RectTransform* layout = nullptr;
    Object* captureObject = nullptr;
    Camera* captureCamera = nullptr;
    RectTransform* view = nullptr;
    CameraCapture* capture = nullptr;

    explicit CaptureWorld(int a_nWidth = 540, int a_nHeight = 960, bool a_bShortcuts = false) {
        sw.ui.SetScreenSize(a_nWidth, a_nHeight);
        sw.de.te().engine().Extension<RenderSystem>();
        mainCamera = Object::Create("Main Camera")->AddComponent<Camera>();
        mainCamera->SetBackgroundColor(ToColor(kBackground));
        // A depth other than zero, so that the depth expected of the capture camera, 5 - 10 = -5,
        // can only come from this camera.
        mainCamera->SetDepth(5);
        Canvas* canvas = MakeCanvas("Canvas", 0, false);
        AddDesignScaler(*canvas);
        Fill(MakeRect(&canvas->object(), "Screen Left", {0, 0}, {.5f, 1}, {.5f, .5f}, {0, 0}, {0, 0}), kRed);
        layout = MakeRect(&canvas->object(), "Layout", {0, 0}, {0, 0}, {0, 0}, {100, 1000}, {800, 600});
        Fill(MakeRect(&layout->object(), "Left", {0, 0}, {.5f, 1}, {.5f, .5f}, {0, 0}, {0, 0}), kRed);
        Fill(MakeRect(&layout->object(), "Right", {.5f, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}), kBlue);

        captureObject = Object::Create("Capture Camera");
        captureCamera = captureObject->AddComponent<Camera>();
        captureCamera->SetMainCamera(false);
        // Fully transparent black, which makes a spot of the view that nothing covers recognisable
        // in a texture.
        captureCamera->SetBackgroundColor({0, 0, 0, 0});
        Canvas* captureCanvas = MakeCanvas("Capture Canvas", 0, false, captureObject);
        // The small starting size is on purpose unlike that of a capture, since a capture has to
        // resize the view to its texture.
        view = MakeRect(&captureCanvas->object(), "View", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
        capture = captureObject->AddComponent<CameraCapture>();
        // The view, the shortcut flag and the target are set between adding the component and the
        // first frame, because the component starts in that frame and decides there whether to
        // watch the keys.
        capture->_rcView.Reset(view);
        capture->USE_KEYBOARD_SHORTCUT_CAPTURE = a_bShortcuts;
        capture->SHORTCUT_CAPTURE_TARGET.Reset(layout);
        // The component starts in this frame. Tests can then rely on the published instance, the
        // camera's depth and the watcher.
        StepFrame();
    }

    // Covers the whole rectangle with one plain colour. It is static so that tests which build a
    // scene without a CaptureWorld can use it.
    static void Fill(RectTransform* a_rect, Color32 a_color) {
        a_rect->object().AddComponent<Image>()->SetColor(ToColor(a_color));
    }
    void StepFrame() { sw.StepFrame(); }
    void StepFrames(int a_n) { sw.StepFrames(a_n); }

    // The texture of a callback capture and the frames it took; fails the test when none came in ten.
    struct Result {
        // Kept apart from the texture, because a capture may also answer with none.
        bool called = false;
        Texture texture;
        int frames = 0;
    };
    Result Capture(RectTransform* a_layout, float a_fScale) {
        // Shared with the callback: if the ten frames run out and the texture comes later, the
        // callback still writes into live memory.
        auto result = std::make_shared<Result>();
        capture->CaptureRectTransform(
            a_layout,
            [result](Texture a_texture) {
                result->called = true;
                result->texture = std::move(a_texture);
            },
            a_fScale);
        // The callback runs inside a step, so `frames` counts that step too and gives the number
        // of frames the capture needed.
        while (!result->called && result->frames < 10) {
            StepFrame();
            ++result->frames;
        }
        EXPECT_TRUE(result->called) << "no texture after ten frames";
        return *result;
    }

    // Steps frames (and gives the save's thread time) until the callback has its path.
    std::string WaitForPath(const std::shared_ptr<std::optional<std::string>>& a_path) {
        EXPECT_TRUE(sw.de.StepUntil([&] { return a_path->has_value(); })) << "the save never reported";
        // After a timeout this returns a text that no expected path equals, so the caller's
        // comparison fails readably and value() does not throw.
        return a_path->value_or("<none>");
    }
};

// Records what a save reports.
std::pair<CameraCapture::StringCallback, std::shared_ptr<std::optional<std::string>>> PathRecorder() {
    // The optional tells a save that has not reported yet from one that reported an empty path. It
    // is shared, because the report comes frames after this function has returned.
    auto path = std::make_shared<std::optional<std::string>>();
    return {[path](std::string a_strPath) { *path = std::move(a_strPath); }, path};
}

// Runs an awaitable capture from plain code; `done` and `texture` show whether it completed and with what
// (a 1 x 1 texture until then, so that none stands out).
struct Awaited {
    bool done = false;
    Texture texture = Texture2D::Create(1, 1);
};
std::shared_ptr<Awaited> Await(vesko::engine::Task<Texture> a_task) {
    // Shared with the completion, which may run inside Spawn, when the task ends without waiting,
    // or in a later frame. Callers tell the two apart by reading `done` before stepping.
    auto awaited = std::make_shared<Awaited>();
    vesko::engine::Spawn(std::move(a_task), std::function<void(Texture)>([awaited](Texture a_texture) {
                             awaited->done = true;
                             awaited->texture = std::move(a_texture);
                         }));
    return awaited;
}

void ExpectHalves(const Texture2D& a_texture, const char* a_what) {
    // The points are taken from the texture's own size, so the same check fits each scale. At 400
    // x 300 the split is tested at x 198 and 201, which leaves a little room for blended pixels on
    // the edge, and the corners at (1, 1) and (398, 298) show that the picture reaches its
    // borders.
    const int w = a_texture.width(), h = a_texture.height();
    struct Point {
        const char* where;
        int x, y;
        Color32 want;
    };
    const Point points[] = {
        {"left half", w / 10, h / 2, kRed},
        {"right half", w - w / 10, h / 2, kBlue},
        {"lower left corner", 1, 1, kRed},
        {"upper right corner", w - 2, h - 2, kBlue},
        {"just left of the split", w / 2 - 2, h / 2, kRed},
        {"just right of the split", w / 2 + 1, h / 2, kBlue},
    };
    for (const Point& p : points)
        EXPECT_TRUE(RenderWorld::Near(At(a_texture, p.x, p.y), p.want))
            << a_what << ", " << p.where << ": got " << testing::PrintToString(At(a_texture, p.x, p.y));
}

}  // namespace

TEST(CameraCaptureTest, StartingPublishesTheComponentAndPutsTheCaptureCameraBehindTheMainOne) {
    CaptureWorld w;
    EXPECT_EQ(CameraCapture::current(), w.capture);
    EXPECT_EQ(w.capture->Camera(), w.captureCamera) << "the camera on the same object";
    EXPECT_FLOAT_EQ(w.captureCamera->depth(), 5 - 10);
    auto* engineCapture = w.captureObject->GetComponent<CaptureCamera>();
    ASSERT_NE(engineCapture, nullptr);
    EXPECT_EQ(engineCapture->view(), w.view) << "the capture camera draws the capture view";
    EXPECT_EQ(w.capture->RenderTexture(), nullptr) << "no texture before the first capture";

    // A second component takes over as current when it starts, without any call by the test.
    Object* second = Object::Create("Second Capture");
    second->AddComponent<Camera>()->SetMainCamera(false);
    auto* later = second->AddComponent<CameraCapture>();
    w.StepFrame();
    EXPECT_EQ(CameraCapture::current(), later) << "the one started last";
    Object::Destroy(second);
    // Destruction takes effect at the end of a frame, hence the step. The first component is still
    // alive then, but it does not become current again.
    w.StepFrame();
    EXPECT_EQ(CameraCapture::current(), nullptr) << "a destroyed one is not published";
}

TEST(CameraCaptureTest, ALayoutAtHalfScaleGivesATextureOfHalfItsSizeWithItsColours) {
    CaptureWorld w;
    // 800 x 600 at half scale gives 400 x 300.
    const auto result = w.Capture(w.layout, 0.5f);
    ASSERT_TRUE(result.texture);
    EXPECT_EQ(result.frames, 3) << "reset, copy, render: a frame each";
    EXPECT_EQ(result.texture->format(), TextureFormat::RGBA32);
    EXPECT_EQ(result.texture->width(), 400);
    EXPECT_EQ(result.texture->height(), 300);
    ExpectHalves(*result.texture, "at half scale");
    EXPECT_EQ(w.view->width(), 400) << "the view takes the texture's size";
    EXPECT_TRUE(w.layout->object().activeSelf());
    // The capture works on a copy; resizing or moving the layout itself would disturb what the
    // screen shows.
    EXPECT_EQ(w.layout->width(), 800) << "the layout itself is untouched";
}

TEST(CameraCaptureTest, TheRenderTextureIsKeptWhileTheSizeStaysAndTheViewHoldsOnlyTheLastCopy) {
    CaptureWorld w;
    ASSERT_TRUE(w.Capture(w.layout, 0.5f).texture);
    // Holding this reference also keeps the first render texture alive. A replacement therefore
    // cannot come to lie at the same address, and the pointer comparison further down is reliable.
    const auto first = w.capture->RenderTexture();
    ASSERT_TRUE(first);

    const auto again = w.Capture(w.layout, 0.5f);
    ASSERT_TRUE(again.texture);
    EXPECT_EQ(w.capture->RenderTexture(), first) << "same size, same render texture";
    EXPECT_EQ(w.view->object().childCount(), 1u) << "the earlier copy is gone";
    ExpectHalves(*again.texture, "second capture");

    // 800 x 600 at a quarter is 200 x 150, so neither the render texture nor the view can be
    // reused at its old size.
    const auto smaller = w.Capture(w.layout, 0.25f);
    ASSERT_TRUE(smaller.texture);
    EXPECT_NE(w.capture->RenderTexture(), first) << "another size replaces it";
    EXPECT_EQ(w.capture->RenderTexture()->width(), 200);
    EXPECT_EQ(smaller.texture->width(), 200);
    EXPECT_EQ(smaller.texture->height(), 150);
    ExpectHalves(*smaller.texture, "at a quarter");
}

TEST(CameraCaptureTest, CaptureTextureRendersTheViewAsItIsAndResetViewEmptiesIt) {
    CaptureWorld w;
    ASSERT_TRUE(w.Capture(w.layout, 0.5f).texture);
    Texture view;
    int calls = 0;
    // Renders what the view holds at that moment without copying a layout, and so answers after
    // one frame where a layout capture takes three.
    w.capture->CaptureTexture([&](Texture a_texture) {
        ++calls;
        view = std::move(a_texture);
    });
    // The callback is not run from inside the call; it waits for the frame to be drawn.
    EXPECT_EQ(calls, 0);
    w.StepFrame();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(view);
    ExpectHalves(*view, "the copy stays in the view");

    w.capture->ResetView();
    // The copy leaves the view with this frame, so the child count is read after it.
    w.StepFrame();
    EXPECT_EQ(w.view->object().childCount(), 0u);
    w.capture->CaptureTexture([&](Texture a_texture) {
        ++calls;
        view = std::move(a_texture);
    });
    w.StepFrame();
    ASSERT_EQ(calls, 2);
    ASSERT_TRUE(view);
    // The same spot showed the copy before, close to its split, so a copy left behind would give
    // red or blue here.
    EXPECT_EQ(At(*view, 200, 150), (Color32{0, 0, 0, 0})) << "an empty view is the camera's clear colour";
}

TEST(CameraCaptureTest, WithoutACallbackNothingHappens) {
    CaptureWorld w;
    // Taken before the calls, because other tasks of the component could already be running; only
    // the difference matters.
    const size_t tasks = w.capture->FrameTaskCount();
    w.capture->CaptureRectTransform(w.layout, {}, 0.5f);
    w.capture->CaptureTexture({});
    EXPECT_EQ(w.capture->FrameTaskCount(), tasks);
    // More than the three frames a layout capture takes, so one that had been started would have
    // made its render texture by then.
    w.StepFrames(5);
    EXPECT_EQ(w.capture->RenderTexture(), nullptr);
    EXPECT_EQ(w.view->object().childCount(), 0u);
}

TEST(CameraCaptureTest, NoLayoutOrAScaledSizeWithoutPixelsAnswersNoneAtOnce) {
    CaptureWorld w;
    // Has a height of 600 but no width, so one side without pixels is enough to be refused.
    RectTransform* flat = MakeRect(&w.layout->object(), "Flat", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 600});
    struct Case {
        const char* name;
        RectTransform* layout;
        // The scaled sides are cut to whole pixels: 800 x 0.001 = 0.8 and 600 x 0.001 = 0.6 both
        // become 0. At scale 100 the sides would be 80000 and 60000.
        float scale;
    };
    const Case cases[] = {
        {"no layout", nullptr, 0.5f},
        {"a layout of no width", flat, 1},
        {"scale 0", w.layout, 0},
        {"a scale that truncates to no pixel", w.layout, 0.001f},
        {"a negative scale", w.layout, -0.5f},
        {"larger than any texture", w.layout, 100},
    };
    for (const Case& c : cases) {
        int calls = 0;
        // Starts as a real texture, so that a null afterwards must have come from the callback.
        Texture got = Texture2D::Create(1, 1);
        w.capture->CaptureRectTransform(
            c.layout,
            [&](Texture a_texture) {
                ++calls;
                got = std::move(a_texture);
            },
            c.scale);
        // Checked without stepping a frame: a request that cannot succeed has to answer inside the
        // call, exactly once.
        EXPECT_EQ(calls, 1) << c.name << ": answered at once";
        EXPECT_EQ(got, nullptr) << c.name;

        const auto awaited = Await(w.capture->CaptureRectTransformAsync(c.layout, c.scale));
        EXPECT_TRUE(awaited->done) << c.name << ": the awaitable completes at once";
        EXPECT_EQ(awaited->texture, nullptr) << c.name;
    }
    // One frame more than a successful capture takes, so that a task left running by a refused
    // request would show up as a render texture.
    w.StepFrames(4);
    EXPECT_EQ(w.capture->RenderTexture(), nullptr) << "no render texture was made for any of them";
}

TEST(CameraCaptureTest, TheAwaitableGivesTheTexture) {
    CaptureWorld w;
    const auto awaited = Await(w.capture->CaptureRectTransformAsync(w.layout, 0.5f));
    // The task has only been started here; it goes on as frames are stepped.
    EXPECT_FALSE(awaited->done);
    for (int i = 0; i < 10 && !awaited->done; ++i) w.StepFrame();
    ASSERT_TRUE(awaited->done);
    ASSERT_TRUE(awaited->texture);
    EXPECT_EQ(awaited->texture->width(), 400);
    EXPECT_EQ(awaited->texture->height(), 300);
    ExpectHalves(*awaited->texture, "awaited");
}

TEST(CameraCaptureTest, TheAwaitableAnswersNoneWhenTheComponentGoesBeforeTheTexture) {
    struct Case {
        const char* name;
        // Picks the stage at which the component goes. A capture resets the view, makes the copy
        // and renders, a frame each, so 0, 1 and 2 frames stop it before the copy, after it and
        // right before the render.
        int framesBefore;
        std::function<void(CaptureWorld&)> end;
    };
    const Case cases[] = {
        // Destruction takes effect at the end of the next frame; deactivation at once.
        {"component destroyed before the copy", 0, [](CaptureWorld& w) { Object::Destroy(w.capture); }},
        {"object destroyed once the copy is made", 1,
         [](CaptureWorld& w) { Object::Destroy(w.captureObject); }},
        {"object deactivated just before the render", 2,
         [](CaptureWorld& w) { w.captureObject->SetActive(false); }},
    };
    for (const Case& c : cases) {
        CaptureWorld w;
        const auto awaited = Await(w.capture->CaptureRectTransformAsync(w.layout, 0.5f));
        w.StepFrames(c.framesBefore);
        // The capture must still be under way, or the case would not test an interruption.
        ASSERT_FALSE(awaited->done) << c.name;
        c.end(w);
        // More frames than the capture had left. The awaitable has to complete with no texture,
        // since code waiting on it would otherwise never go on.
        for (int i = 0; i < 5 && !awaited->done; ++i) w.StepFrame();
        EXPECT_TRUE(awaited->done) << c.name << ": it must not wait for ever";
        EXPECT_EQ(awaited->texture, nullptr) << c.name;
    }
}

TEST(CameraCaptureTest, TheScreenIsSavedAsPngInTheCaptureFolderFittedInsideTheLimits) {
    struct Case {
        int screenWidth, screenHeight;
        // The height decides in the first case: 1080 x 1920 / 2340 = 886.15, cut to 886, so the
        // shape is kept and neither side passes its limit. The second case shows that a smaller
        // screen is not enlarged.
        int savedWidth, savedHeight;
    };
    const Case cases[] = {
        {1080, 2340, 886, 1920},  // 1080 x 1920 / 2340, truncated
        {1280, 720, 1280, 720},   // inside the limits: unchanged
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight);
        CaptureWorld w(c.screenWidth, c.screenHeight);
        FixedNow now(kNow);
        auto [callback, path] = PathRecorder();
        // Called with its default limits and folder, which is what the two cases are about.
        w.capture->CaptureScreenAndSaveToStorage(callback);
        const std::string saved = w.WaitForPath(path);
        EXPECT_EQ(saved, HResLoader::GetHomeDirPath(kFileName, ".Capture")) << name;
        EXPECT_EQ(std::filesystem::path(saved).parent_path(), w.sw.de.te().dataFolder() / ".Capture") << name;
        auto decoded = ImageCodec::DecodeFile(saved);
        ASSERT_TRUE(decoded) << name;
        EXPECT_EQ(decoded->format(), TextureFormat::RGB24) << name << ": PNG without alpha";
        EXPECT_EQ(decoded->width(), c.savedWidth) << name;
        EXPECT_EQ(decoded->height(), c.savedHeight) << name;
        // A quarter of the width lies in the red left half, three quarters in the part where the
        // camera's background shows. A tenth of the height stays clear of the layout, whose blue
        // half would otherwise be hit.
        EXPECT_TRUE(RenderWorld::Near(At(*decoded, c.savedWidth / 4, c.savedHeight / 10), kRed))
            << name << ": the screen";
        EXPECT_TRUE(RenderWorld::Near(At(*decoded, c.savedWidth * 3 / 4, c.savedHeight / 10), kBackground))
            << name;
    }
}

TEST(CameraCaptureTest, CapturesSavedInTheSameSecondGetASuffixInsteadOfOverwriting) {
    CaptureWorld w;
    FixedNow now(kNow);
    vesko::test::TempDir dir;
    // Not a picture, just a text that would be lost if a save wrote to this name. It takes the
    // plain name in this folder, so the first save there has to start at _1.
    const auto existing = dir.Write(kFileName, "kept");

    // Two in one frame to each place: neither file exists yet when the second picks its name.
    std::vector<std::shared_ptr<std::optional<std::string>>> paths;
    // Alternates between the capture folder and the temporary one, so each folder has to count its
    // own names: the capture folder gives the plain name and _1, the temporary one _1 and _2.
    for (const std::string& savePath :
         {std::string(), dir.Path().string(), std::string(), dir.Path().string()}) {
        auto [callback, path] = PathRecorder();
        w.capture->CaptureScreenAndSaveToStorage(callback, 1920, 1920, savePath);
        paths.push_back(path);
    }
    std::vector<std::string> saved;
    // Waiting begins after all four captures have been started. Waiting inside the loop above
    // would put each file on disk first, and names held by saves still under way would go
    // untested.
    for (auto& p : paths) saved.push_back(w.WaitForPath(p));
    const std::string home = HResLoader::GetHomeDirPath("", ".Capture");
    const std::vector<std::string> expected = {
        home + kFileName,
        dir.Path().string() + "/capture_20250506070809_1.png",
        home + "capture_20250506070809_1.png",
        dir.Path().string() + "/capture_20250506070809_2.png",
    };
    EXPECT_EQ(saved, expected);
    // Each file has to be a complete picture of its own; two saves writing to one name would spoil
    // it.
    for (const std::string& s : saved) EXPECT_TRUE(ImageCodec::DecodeFile(s)) << s;
    EXPECT_EQ(vesko::test::TempDir::Read(existing), "kept") << "a file already there is not overwritten";

    // Once the first ones are written, the next name follows the files on disk.
    auto [callback, path] = PathRecorder();
    // The capture folder now holds the plain name and _1, so the free one is _2.
    w.capture->CaptureScreenAndSaveToStorage(callback);
    EXPECT_EQ(w.WaitForPath(path), home + "capture_20250506070809_2.png");
}

TEST(CameraCaptureTest, TheShortcutsSaveTheTargetOrTheScreenIntoTheUsersFolder) {
    enum class Folder { None, Documents, Desktop };
    // The cases switch off one condition at a time: a modifier, the key or the watching itself. A
    // shortcut that ignores any of them would save a file and fail its case.
    struct Case {
        const char* name;
        bool watch;
        bool control, alt;
        KeyCode key;
        const char* os;
        Folder folder;
        int width, height;
    };
    // The screen is larger than the default limits: the shortcut's own limits keep its size.
    const Case cases[] = {
        {"3: the target layout", true, true, true, KeyCode::Alpha3, "Linux 6.1", Folder::Documents, 800, 600},
        {"4: the whole screen", true, true, true, KeyCode::Alpha4, "Linux 6.1", Folder::Documents, 1080,
         2340},
        {"on Windows: the desktop", true, true, true, KeyCode::Alpha4, "Windows 10", Folder::Desktop, 1080,
         2340},
        {"without Alt", true, true, false, KeyCode::Alpha3, "Linux 6.1", Folder::None, 0, 0},
        {"without Control", true, false, true, KeyCode::Alpha4, "Linux 6.1", Folder::None, 0, 0},
        {"another key", true, true, true, KeyCode::Alpha5, "Linux 6.1", Folder::None, 0, 0},
        {"not watching", false, true, true, KeyCode::Alpha4, "Linux 6.1", Folder::None, 0, 0},
    };
    for (const Case& c : cases) {
        vesko::test::TempDir user;
        vesko::test::ScopedEnv env;
        // Sends both user folders into the temporary directory, so that no case writes to the real
        // ones and each finds them empty.
        env.Set("XDG_DOCUMENTS_DIR", (user / "Documents").string())
            .Set("XDG_DESKTOP_DIR", (user / "Desktop").string());
        vesko::engine::Platform::SetOperatingSystemOverride(std::string(c.os));
        FixedNow now(kNow);
        CaptureWorld w(1080, 2340, c.watch);
        // Includes the watcher where there is one; a layout capture started by the key would add
        // to it.
        const size_t tasks = w.capture->FrameTaskCount();
        LogCapture log;

        Input& input = w.sw.ui.input();
        // The modifiers are set before the key goes down and released after it, so they are held
        // while the watcher sees the key.
        input.SetKey(KeyCode::LeftControl, c.control);
        input.SetKey(KeyCode::LeftAlt, c.alt);
        w.sw.ui.Key(c.key);
        input.SetKey(KeyCode::LeftControl, false);
        input.SetKey(KeyCode::LeftAlt, false);

        if (c.folder == Folder::None) {
            EXPECT_EQ(w.capture->FrameTaskCount(), tasks) << c.name << ": no layout capture is running";
            // A screen capture started by the key would have taken the name by now.
            std::filesystem::create_directories(user / "Documents");
            // Asks for a capture under the same fixed time and in the same folder. Getting the
            // plain name and not _1 proves that the key saved nothing there.
            auto [callback, path] = PathRecorder();
            w.capture->CaptureScreenAndSaveToStorage(callback, 0, 0, (user / "Documents").string());
            EXPECT_EQ(w.WaitForPath(path), (user / "Documents" / kFileName).string()) << c.name;
            EXPECT_FALSE(log.Contains("File Capture Path =>")) << c.name;
        } else {
            const auto file = user / (c.folder == Folder::Documents ? "Documents" : "Desktop") / kFileName;
            // The shortcut has no callback to report to, so the test recognises the finished save
            // by its log line, which ends in the full path.
            const std::string line = "File Capture Path =>" + file.string();
            ASSERT_TRUE(w.sw.de.StepUntil([&] { return log.Contains(line); })) << c.name;
            auto decoded = ImageCodec::DecodeFile(file);
            ASSERT_TRUE(decoded) << c.name;
            EXPECT_EQ(decoded->width(), c.width) << c.name;
            EXPECT_EQ(decoded->height(), c.height) << c.name;
            // Only the layout has halves that fill the picture; the screen captures are checked by
            // their size.
            if (c.key == KeyCode::Alpha3) ExpectHalves(*decoded, c.name);
        }
        vesko::engine::Platform::ResetOverrides();
    }
}

TEST(CameraCaptureTest, TheShortcutWatcherComesBackWithItsObjectAndOnlyOnce) {
    for (const bool watch : {true, false}) {
        vesko::test::TempDir user;
        vesko::test::ScopedEnv env;
        env.Set("XDG_DOCUMENTS_DIR", (user / "Documents").string());
        vesko::engine::Platform::SetOperatingSystemOverride(std::string("Linux 6.1"));
        FixedNow now(kNow);
        CaptureWorld w(540, 960, watch);
        // The watcher is the one task a resting component has, so the count shows directly whether
        // it runs.
        EXPECT_EQ(w.capture->FrameTaskCount(), watch ? 1u : 0u) << watch;
        // Done twice, so that a watcher added on each activation without the old one ending would
        // raise the count above one.
        for (int i = 0; i < 2; ++i) {
            w.captureObject->SetActive(false);
            w.StepFrame();
            EXPECT_EQ(w.capture->FrameTaskCount(), 0u) << "deactivation ends it";
            w.captureObject->SetActive(true);
            w.StepFrame();
        }
        EXPECT_EQ(w.capture->FrameTaskCount(), watch ? 1u : 0u)
            << watch << ": one watcher, or none as at start";

        LogCapture log;
        Input& input = w.sw.ui.input();
        input.SetKey(KeyCode::LeftControl, true);
        input.SetKey(KeyCode::LeftAlt, true);
        w.sw.ui.Key(KeyCode::Alpha4);
        input.SetKey(KeyCode::LeftControl, false);
        input.SetKey(KeyCode::LeftAlt, false);
        if (!watch) {
            w.StepFrames(3);
            // Without a watcher at the start, activating the object again must not create one, and
            // the key just pressed must have started no task either.
            EXPECT_EQ(w.capture->FrameTaskCount(), 0u) << "no screen capture was started";
            continue;
        }
        const std::string line = "File Capture Path =>" + (user / "Documents" / kFileName).string();
        EXPECT_TRUE(w.sw.de.StepUntil([&] { return log.Contains(line); })) << "the key works again";
    }
    vesko::engine::Platform::ResetOverrides();
}

TEST(CameraCaptureTest, TheStartSceneHoldsACaptureCameraThatCapturesLayouts) {
    ScreenWorld sw;
    sw.de.te().engine().Extension<RenderSystem>();
    auto* loader = vesko::InstantiateTemplate<vesko::HViewLoader>({"Start/StartScene"}, nullptr);
    ASSERT_NE(loader, nullptr);
    WithoutTheApplication(sw.de.te().engine());
    sw.StepFrame();
    // The component comes out of the scene's template, so the test has no pointer to it and
    // reaches it through the instance that it published when it started.
    CameraCapture* capture = CameraCapture::current();
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(capture->Camera(), nullptr);
    EXPECT_FALSE(capture->Camera()->isMainCamera());
    ASSERT_NE(capture->View(), nullptr);
    EXPECT_FALSE(capture->USE_KEYBOARD_SHORTCUT_CAPTURE);

    Canvas* canvas = MakeCanvas("Canvas", 0, false);
    // Placed at x 200, away from the corner that holds the capture view, so that the two pixels
    // read from the screen below belong to different things: (300, 1300) lies in the layout's red
    // half and (100, 100) outside the layout.
    RectTransform* layout =
        MakeRect(&canvas->object(), "Layout", {0, 0}, {0, 0}, {0, 0}, {200, 1000}, {800, 600});
    CaptureWorld::Fill(MakeRect(&layout->object(), "Left", {0, 0}, {.5f, 1}, {.5f, .5f}, {0, 0}, {0, 0}),
                       kRed);
    CaptureWorld::Fill(MakeRect(&layout->object(), "Right", {.5f, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}),
                       kBlue);
    const auto awaited = Await(capture->CaptureRectTransformAsync(layout, 0.5f));
    // Ends at completion or after ten frames; the assertion below then tells a timeout or an empty
    // answer from a picture.
    for (int i = 0; i < 10 && !awaited->done; ++i) sw.StepFrame();
    const Texture got = awaited->texture;
    ASSERT_TRUE(awaited->done && got);
    EXPECT_EQ(got->width(), 400);
    EXPECT_EQ(got->height(), 300);
    ExpectHalves(*got, "through the start scene");
    // The view sits in the lower-left corner of its canvas; the screen leaves it out.
    EXPECT_EQ(RenderSystem::Current()->screenTarget()->GetPixel(100, 100), (Color32{0, 0, 0, 255}))
        << "the copy in the view stays off the screen";
    EXPECT_TRUE(RenderWorld::Near(RenderSystem::Current()->screenTarget()->GetPixel(300, 1300), kRed))
        << "the layout is on it";
}

// A tall capture of a column of six rows, red and blue in turn, in strips of 40 pixels: joined in order when
// the column stays as it was; none when its rows are taken out and as many made again (the same colours, so a
// picture would not show it) once every row has been copied, before the last strips. Either way nothing is
// left in the capture view.
TEST(CameraCaptureTest, ATallCaptureJoinsItsStripsAndFailsWhenItsRowsAreMadeAgainEvenAsMany) {
    struct Case {
        const char* what;
        bool remake;
    };
    for (const Case& c : {Case{"the column as it was", false}, Case{"its rows made again", true}}) {
        SCOPED_TRACE(c.what);
        CaptureWorld w;
        RectTransform* column =
            MakeRect(w.layout->object().parent(), "Column", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 600});
        constexpr int kRows = 6;
        // Used twice, to build the column and to build it again. The rows hang from the column's
        // upper edge, each 100 units below the one before, so row 0 is at the top.
        const auto makeRows = [column] {
            for (int i = 0; i < kRows; ++i)
                CaptureWorld::Fill(MakeRect(&column->object(), "Row " + std::to_string(i), {0, 1}, {1, 1},
                                            {0, 1}, {0, -100.f * i}, {0, 100}),
                                   i % 2 ? kBlue : kRed);
        };
        makeRows();
        w.StepFrame();
        // At half scale the column is 200 x 300 pixels, which takes seven strips of 40 and a last
        // one of 20. Rows are 50 pixels high, so strip borders cut through them and a strip out of
        // order or out of place would change the colours.
        w.capture->SetStripHeight(40);
        auto result = std::make_shared<std::optional<CameraCapture::RowsPtr>>();
        vesko::engine::Spawn(w.capture->CaptureTallRectTransformAsync(column, 0.5f, 4096),
                             std::function<void(CameraCapture::RowsPtr)>(
                                 [result](CameraCapture::RowsPtr a_rows) { *result = std::move(a_rows); }));
        // The list includes the view itself and, through the true, inactive objects, so an empty
        // view gives a size of 1.
        const auto inView = [&w] { return w.view->object().GetComponentsInChildren<RectTransform>(true); };
        // Waits for a copy of the last row. The name is compared by its beginning alone, so
        // anything added to a copy's name does not matter.
        ASSERT_TRUE(w.sw.de.StepUntil([&] {
            const auto below = inView();
            return std::any_of(below.begin(), below.end(), [](const RectTransform* a_rc) {
                return a_rc->object().name().rfind("Row 5", 0) == 0;
            });
        })) << "the last row never copied";
        // The change below has to fall while the capture is running; after its end there would be
        // nothing left to detect.
        ASSERT_FALSE(result->has_value()) << "strips remain to be drawn";
        if (c.remake) {
            // Out of the column at once, as a list's recycling takes its rows, and destroyed after.
            Object* bin = Object::Create("Bin");
            while (column->object().childCount() > 0) column->object().GetChild(0)->SetParent(bin);
            Object::Destroy(bin);
            // Same number, names, places and colours as before. Only the objects differ, so the
            // capture must notice that they are not the rows it copied; comparing counts would not
            // be enough.
            makeRows();
        }
        ASSERT_TRUE(w.sw.de.StepUntil([&] { return result->has_value(); })) << "the capture never answered";
        EXPECT_EQ(inView().size(), 1u) << "the strips' frame and its last copies are gone";
        const CameraCapture::RowsPtr& rows = **result;
        if (c.remake) {
            EXPECT_EQ(rows, nullptr);
            continue;
        }
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->width, 200);
        ASSERT_EQ(rows->height, 300);
        for (int i = 0; i < kRows; ++i) {
            const uint8_t* p = rows->rgb.data() + (static_cast<size_t>(i * 50 + 25) * rows->width + 100) * 3;
            const Color32 want = i % 2 ? kBlue : kRed;
            EXPECT_TRUE(RenderWorld::Near({p[0], p[1], p[2], 255}, want))
                << "row " << i << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        }
    }
}

// What a tall capture's copy hook sets in a copy is in the picture, the screen's rows staying as they are;
// and no strip is drawn in the frame right after the one that drew the strip before it, in which the copies
// that strip dropped make the interface's lists anew (rows taller than a strip leave strips needing no new
// copies, which are ready at once).
TEST(CameraCaptureTest, ATallCaptureShowsWhatItsCopyHookSetsAndDrawsNoStripInTheFrameAfterAnother) {
    constexpr Color32 kGreen{30, 200, 60, 255};
    CaptureWorld w;
    RectTransform* column =
        MakeRect(w.layout->object().parent(), "Column", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 600});
    constexpr int kRows = 3;
    for (int i = 0; i < kRows; ++i)
        CaptureWorld::Fill(MakeRect(&column->object(), "Row " + std::to_string(i), {0, 1}, {1, 1}, {0, 1},
                                    {0, -200.f * i}, {0, 200}),
                           kRed);
    w.StepFrame();
    // The picture is again 300 lines high, which makes ten strips of 30. A row takes up 100 lines
    // and so reaches into four strips or more.
    w.capture->SetStripHeight(30);
    int hooked = 0;
    auto result = std::make_shared<std::optional<CameraCapture::RowsPtr>>();
    vesko::engine::Spawn(w.capture->CaptureTallRectTransformAsync(
                             column, 0.5f, 4096,
                             [&hooked, column](const Object& a_source, Object& a_copy) {
                                 // The hook is handed the column's direct children as sources,
                                 // together with the copy that will be drawn.
                                 EXPECT_EQ(a_source.parent(), &column->object());
                                 ++hooked;
                                 // The middle row turns green in the picture only.
                                 if (a_source.name() == "Row 1")
                                     a_copy.GetComponent<Image>()->SetColor(ToColor(kGreen));
                             }),
                         std::function<void(CameraCapture::RowsPtr)>(
                             [result](CameraCapture::RowsPtr a_rows) { *result = std::move(a_rows); }));
    std::vector<int> drawnIn;
    int frame = 0;
    // Null here, as nothing has been captured. The shared pointer also keeps the texture seen last
    // alive, so a new one cannot have its address and be missed by the comparison.
    std::shared_ptr<RenderTexture> target = w.capture->RenderTexture();
    ASSERT_TRUE(w.sw.de.StepUntil([&] {
        ++frame;
        // Each drawn strip's texture is handed over and the camera draws into a new one.
        if (std::shared_ptr<RenderTexture> now = w.capture->RenderTexture(); now != target) {
            // The change from no texture to the first one is not counted, because nothing has been
            // drawn yet. Each later change means that a finished strip was handed over, and the
            // frame it happened in is noted.
            if (target && now && now->height() == 30) drawnIn.push_back(frame);
            target = std::move(now);
        }
        return result->has_value();
    })) << "the capture never answered";
    // Once for each row although a row spans several strips: its copy is kept from strip to strip
    // and not made again.
    EXPECT_EQ(hooked, kRows);
    ASSERT_EQ(drawnIn.size(), 10u) << "300 lines in strips of 30";
    // A difference of 1 would mean that two strips were drawn in frames directly after each other.
    for (size_t i = 1; i < drawnIn.size(); ++i) EXPECT_GE(drawnIn[i] - drawnIn[i - 1], 2) << "strip " << i;
    const CameraCapture::RowsPtr& rows = **result;
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->height, 300);
    for (int i = 0; i < kRows; ++i) {
        // The middle line of each row, 50, 150 and 250. The green set by the hook must fill the
        // second row and leave its neighbours red.
        const uint8_t* p = rows->rgb.data() + (static_cast<size_t>(i * 100 + 50) * rows->width + 100) * 3;
        const Color32 want = i == 1 ? kGreen : kRed;
        EXPECT_TRUE(RenderWorld::Near({p[0], p[1], p[2], 255}, want))
            << "row " << i << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    }
    // The hook changed the copy's image, so the source row on the screen must not share that
    // colour.
    EXPECT_TRUE(
        RenderWorld::Near(ToColor32(column->object().GetChild(1)->GetComponent<Image>()->color()), kRed))
        << "the screen's row keeps its colour";
}
