/*
 * Checks the calls with which Navigation opens its ready-made screens for web pages, messages,
 * images and cropping. A push puts the arguments into the view's parameter bag, and the screen's
 * script has them in its own fields a frame later, so the tests step before reading those. Image
 * calls may bypass the stack: a local file or a texture goes to the system's viewer, which is
 * queued for a later pass and recorded by the test world. The last test opens the plain templates
 * by name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/screens/ViewDefault.h"
#include "framework/ui/screens/ViewImage.h"
#include "framework/ui/screens/ViewImageCrop.h"
#include "framework/ui/screens/ViewPushMessage.h"
#include "framework/ui/screens/ViewWeb.h"
#include "platform/engine/Log.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/ui/Input.h"
#include "tests/framework/ui/screens/StockWorld.h"
#include "tests/framework/ui/screens/ViewScene.h"
#include "tests/support/TempDir.h"

using namespace vesko::test::ui;
using vesko::HParams;
using vesko::HView;
using vesko::Navigation;
using vesko::test::TempDir;
using Texture = std::shared_ptr<Texture2D>;
namespace fs = std::filesystem;

namespace {

// Gives the view that sits on the same object as the script, because the navigation hands out
// views while the push calls return scripts. Null stays null.
template <class Script>
HView* ViewOf(Script* a_script) {
    return a_script ? a_script->object().template GetComponent<HView>() : nullptr;
}

}  // namespace

TEST(StockScreensTest, EachCallPushesItsScreenWithItsBag) {
    // Unreachable loopback addresses: the screens load what they are given.
    StockWorld w;
    vesko::ViewWeb* web = w.nav->PushWebView("http://127.0.0.1:1/page", "<p>hi</p>", "Notice", false, true);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(w.nav->GetCurView(), ViewOf(web));
    // The script is initialised in this frame, and the fields checked below are its copies of the
    // arguments.
    w.StepFrame();
    EXPECT_TRUE(web->IsInit());
    EXPECT_EQ(web->m_strLoadUrl, "http://127.0.0.1:1/page");
    EXPECT_EQ(web->m_strLoadHtml, "<p>hi</p>");
    EXPECT_EQ(web->m_strTitle, "Notice");
    EXPECT_FALSE(web->m_bWebPageBack);
    EXPECT_TRUE(web->m_bShowAd);

    vesko::ViewPushMessage* message =
        w.nav->PushMessageView("Take the medicine", "http://127.0.0.1:1/m", "Reminder");
    ASSERT_NE(message, nullptr);
    w.StepFrame();
    EXPECT_EQ(message->m_strMessage, "Take the medicine");
    EXPECT_EQ(message->m_strLoadUrl, "http://127.0.0.1:1/m");
    EXPECT_EQ(message->m_strTitle, "Reminder");
    EXPECT_TRUE(message->m_bWebPageBack) << "the default";

    std::vector<Texture> cropped;
    const Texture picture = Picture();
    // The ratio comes before the maximum size in the argument list, as the four field checks below
    // confirm. The callback writes into a local vector, so it is called here while that vector
    // still exists.
    vesko::ViewImageCrop* crop = w.nav->PushImageCropView(
        [&](Texture a_texture) { cropped.push_back(a_texture); }, picture, 1.5f, 2, 300, 400);
    ASSERT_NE(crop, nullptr);
    w.StepFrame();
    EXPECT_EQ(crop->m_texture, picture);
    EXPECT_FLOAT_EQ(crop->m_fMaskRatioX, 1.5f);
    EXPECT_FLOAT_EQ(crop->m_fMaskRatioY, 2);
    EXPECT_FLOAT_EQ(crop->m_fMaxResizeWidth, 300);
    EXPECT_FLOAT_EQ(crop->m_fMaxResizeHeight, 400);
    ASSERT_TRUE(crop->m_cb) << "the callback is kept";
    crop->m_cb(picture);
    EXPECT_EQ(cropped, std::vector<Texture>{picture}) << "and it is the opener's";

    // Main, web, message and crop make four.
    EXPECT_EQ(w.nav->GetViewCount(), 4) << "each is a screen of the current stack";
    // The pushes are brought to rest before the key is pressed, so the back key meets the crop
    // screen as the settled top one.
    w.Settle();
    w.ui.Key(KeyCode::Escape);
    w.Settle();
    EXPECT_EQ(w.nav->GetCurView(), ViewOf(message)) << "the back key pops the crop screen";
    w.nav->PopView(true);
    w.Settle();
    EXPECT_EQ(w.nav->GetCurView(), ViewOf(web));
}

// The created screens are parented to the navigation but do not enter its stack: the count stays
// at 1 and Main stays on top. Whoever creates one has to push it to show it.
TEST(StockScreensTest, CreateMakesAScreenWithoutPushingIt) {
    StockWorld w;
    vesko::ViewWeb* web = w.nav->CreateWebView();
    vesko::ViewImage* image = w.nav->CreateImageView();
    ASSERT_NE(web, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(w.nav->GetViewCount(), 1);
    EXPECT_EQ(w.TopViewName(), "Main");
    EXPECT_FALSE(w.nav->IsSubView(ViewOf(web)));
    EXPECT_EQ(web->object().parent(), &w.nav->object()) << "kept under the navigation";
}

TEST(StockScreensTest, WithoutATemplateTheCallsAnswerNoneAndShowNothing) {
    StockWorld w;
    LogCapture log;
    // Emptying the four template slots makes the calls below fail in the same way: a null result,
    // no change to the stack and one warning for each of the five calls.
    w.nav->_ViewWeb = {};
    w.nav->_ViewPushMessage = {};
    w.nav->_ViewImage = {};
    w.nav->_ViewImageCrop = {};
    EXPECT_EQ(w.nav->PushWebView("https://example.org"), nullptr);
    EXPECT_EQ(w.nav->PushMessageView("m", ""), nullptr);
    EXPECT_EQ(w.nav->PushImageView("https://example.org/a.jpg"), nullptr);
    EXPECT_EQ(w.nav->PushImageCropView({}, Picture()), nullptr);
    EXPECT_EQ(w.nav->CreateWebView(), nullptr);
    EXPECT_EQ(w.nav->GetViewCount(), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no template"), 5);
}

TEST(StockScreensTest, TheImageCallPushesTheScreenUnlessTheSystemViewerTakesThePicture) {
    StockWorld w;
    const fs::path file = w.dir.Write("photo.jpg", "jpg");
    struct Case {
        const char* what;
        std::string url;
        bool texture;
        bool native;
        bool screen;
    };
    // With the viewer allowed, a texture or an absolute local path is enough to skip the screen,
    // and a texture decides even when the address is a web one. Web addresses, relative paths and
    // empty input without a texture push the screen. With the viewer not allowed, the screen is
    // pushed in each case.
    const Case cases[] = {
        {"a web address", "https://example.org/a.jpg", false, true, true},
        {"nothing to show", "", false, true, true},
        {"a relative path is no local file", "photos/a.jpg", false, true, true},
        {"a local file", file.string(), false, true, false},
        {"a texture", "", true, true, false},
        {"a web address with a texture", "https://example.org/a.jpg", true, true, false},
        {"a local file, viewer not allowed", file.string(), false, false, true},
        {"a texture, viewer not allowed", "https://example.org/a.jpg", true, false, true},
    };
    for (const Case& c : cases) {
        // Screens pushed by earlier cases stay on the stack, so the count is compared with the one
        // just before the call.
        const int before = w.nav->GetViewCount();
        const Texture texture = c.texture ? Picture() : nullptr;
        vesko::ViewImage* image = w.nav->PushImageView(c.url, texture, c.native);
        EXPECT_EQ(image != nullptr, c.screen) << c.what;
        EXPECT_EQ(w.nav->GetViewCount(), before + (c.screen ? 1 : 0)) << c.what;
        // When the system's viewer takes the picture there is no screen to inspect.
        if (!image) continue;
        EXPECT_EQ(w.nav->GetCurView(), ViewOf(image)) << c.what;
        // The bag is filled during the push itself, so it can be read before the frame that copies
        // it into the script.
        EXPECT_EQ(ViewOf(image)->Params.GetString("ImageUrl"), c.url) << c.what;
        EXPECT_EQ(ViewOf(image)->Params.Get<Texture>("Texture"), texture) << c.what;
        w.StepFrame();
        EXPECT_EQ(image->m_strImageUrl, c.url) << c.what;
        EXPECT_EQ(image->m_texture, texture) << c.what;
    }
}

TEST(StockScreensTest, ALocalFileGoesToTheSystemViewerAtTheNextPass) {
    StockWorld w;
    // The space in the name checks that the path reaches the opener unchanged, without being split
    // or escaped.
    const fs::path file = w.dir.Write("photos/child 1.jpg", "jpg");
    EXPECT_EQ(w.nav->PushImageView(file.string()), nullptr);
    EXPECT_TRUE(w.Opened().empty()) << "queued, not opened during the call";
    w.StepPasses(1);
    // The pass only starts the opening. The path is recorded on another thread, so the test has to
    // wait for it.
    ASSERT_TRUE(vesko::test::WaitForThreads([&] { return !w.Opened().empty(); }));
    EXPECT_EQ(w.Opened(), std::vector<std::string>{file.string()});
    EXPECT_EQ(w.nav->GetViewCount(), 1) << "no screen is pushed";
}

// The choice of viewer rests on the path alone, not on whether the file exists. A missing file
// therefore gives null and no screen, and the refusal shows up only as one logged error once the
// passes have run.
TEST(StockScreensTest, AMissingLocalFileIsRefusedByTheOpenerAndReportsNothing) {
    StockWorld w;
    LogCapture log;
    EXPECT_EQ(w.nav->PushImageView((w.dir / "gone.jpg").string()), nullptr);
    w.StepPasses(2);
    EXPECT_EQ(log.Count(LogLevel::Error, "refused"), 1);
    EXPECT_TRUE(w.Opened().empty());
    EXPECT_EQ(w.nav->GetViewCount(), 1);
}

TEST(StockScreensTest, ATextureIsSavedAsAJpegInTheDiskCacheAndThatFileIsOpened) {
    StockWorld w;
    // The file name carries the current time down to the second, so the clock is frozen to make
    // the expected path predictable.
    vesko::HTime::SetNow([] { return vesko::DateTime(2024, 5, 6, 7, 8, 9); });
    const std::string expected = vesko::HResLoader::GetHomeCachePath("ImageOpen_20240506070809.jpg", 0);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(w.nav->PushImageView("", Picture()), nullptr);
    // Saving and opening both happen after the call has returned, so the world is stepped until
    // the opener has the path. The clock must stay frozen until then.
    ASSERT_TRUE(w.de.StepUntil([&] { return !w.Opened().empty(); }));
    vesko::HTime::ResetNow();
    EXPECT_EQ(w.Opened(), std::vector<std::string>{expected});
    EXPECT_EQ(fs::path(expected).parent_path().filename(), ".Cache");
    EXPECT_EQ(fs::path(expected).extension(), ".jpg");
    const std::string bytes = TempDir::Read(expected);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF")) << "a JPEG";
    // Decoding the file shows that the whole picture was saved at its own size of 64 by 48. JPEG
    // is lossy, so the colour of the centre pixel is compared with a tolerance of 0.05.
    const Texture saved = ImageCodec::DecodeFile(expected);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->width(), 64);
    EXPECT_EQ(saved->height(), 48);
    const Color centre = saved->GetPixel(32, 24);
    EXPECT_NEAR(centre.r, 1, 0.05);
    EXPECT_NEAR(centre.g, 0, 0.05);
    EXPECT_EQ(w.nav->GetViewCount(), 1);
}

// The plain screen and popup templates are listed in the packaged navigation, so screens open them by name.
TEST(StockScreensTest, ThePlainTemplatesOpenByName) {
    StockWorld w;
    const char* views[] = {"ViewDefault", "ViewDefaultTopbar", "_ViewDefault", "ViewDefaultWithScrollList",
                           "ViewDefaultWithScrollListTopbar"};
    for (const char* name : views) {
        HView* v = w.nav->PushView(name);
        ASSERT_TRUE(v) << name;
        w.Settle();
        EXPECT_EQ(w.TopViewName(), name);
        // Popping each screen before the next push keeps Main beneath them all, so the top name
        // can only come from the template just opened.
        w.nav->PopView(v, true);
        w.Settle();
    }
    // This view is left on the stack, and the popups below open over it. The right-hand side runs
    // only if the push succeeded.
    EXPECT_TRUE(w.nav->PushView("ViewDefault") && w.nav->GetCurView()->GetComponent<vesko::ViewDefault>());
    for (const char* name : {"PopupDefault", "PopupDefaultWithScrollList"}) {
        vesko::HPopup* p = w.nav->PushPopup(name);
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(p->object().name(), name);
        w.nav->PopPopup(p, true);
        w.Settle();
    }
}
