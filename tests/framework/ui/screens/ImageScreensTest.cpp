/*
 * Exercises the cropper and the viewer from the packaged templates, pushed over a main screen,
 * plus the opening arithmetic on its own. A crop travels from the button through a capture of the
 * drawn opening to the opener's callback, which stores it in CropWorld's answers. Layout needs
 * frames to run, so sizes and zooms are read only after the screen has settled. The viewer follows
 * a similar course, except that a picture given by address arrives later from a worker.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/text/Language.h"
#include "framework/ui/lists/PinchableScrollRect.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/screens/ViewImage.h"
#include "framework/ui/screens/ViewImageCrop.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/framework/ui/screens/StockWorld.h"

using namespace vesko::test::ui;
using vesko::ViewImage;
using vesko::ViewImageCrop;
using Texture = std::shared_ptr<Texture2D>;

namespace {

// No pixel is written here, so tests that use it may rely on the size alone.
Texture Plain(int a_nWidth, int a_nHeight) {
    Texture t = Texture2D::Create(a_nWidth, a_nHeight, TextureFormat::RGB24);
    t->Apply();
    return t;
}

// Finds a part of the screen by its mark name and gives null when the mark is absent.
RectTransform* RectOf(vesko::HDicObject& a_screen, const char* a_szMark) {
    vesko::HDicMark* mark = a_screen.DicMarks[a_szMark];
    return mark ? mark->object().GetComponent<RectTransform>() : nullptr;
}

// Looks at the whole parent chain, so a part under a hidden parent counts as hidden. A missing
// mark gives false as well.
bool Active(vesko::HDicObject& a_screen, const char* a_szMark) {
    vesko::HDicMark* mark = a_screen.DicMarks[a_szMark];
    return mark && mark->object().activeInHierarchy();
}

// The cropper of the packaged template pushed over the main screen and laid out.
struct CropWorld : StockWorld {
    std::vector<Texture> answers;
    ViewImageCrop* crop = nullptr;

    // The capture reads what was drawn.
    CropWorld() {
        de.te().engine().Extension<vesko::engine::RenderSystem>();
        Object::Create("Main Camera")->AddComponent<vesko::engine::Camera>();
    }

    // The maximum size comes before the ratio here but after it in PushImageCropView, so keep the
    // order in mind when passing arguments. The callback captures this world, which must outlive
    // the cropper. The two extra frames after Settle let the opening and the scroll view take
    // their final sizes.
    void Open(Texture a_texture, float a_fMaxWidth = 512, float a_fMaxHeight = 512, float a_fRatioX = 1,
              float a_fRatioY = 1) {
        crop = nav->PushImageCropView([this](Texture a_t) { answers.push_back(std::move(a_t)); },
                                      std::move(a_texture), a_fRatioX, a_fRatioY, a_fMaxWidth, a_fMaxHeight);
        Settle();
        StepFrames(2);
    }
};

TEST(ImageScreensTest, TheOpeningKeepsItsAspectInsideTheArea) {
    struct Case {
        const char* what;
        float a, b, rx, ry;
        float width, height;
        bool barsLeftAndRight;
    };
    // Each result keeps the ratio rx : ry and stays inside a by b. In 1080 by 1500, a ratio of 1 :
    // 0.5 gives 1080 by 540: the full width, and half of it as the height. In the last row 500
    // units are left over in both directions, and that tie counts as bars left and right.
    const Case cases[] = {
        {"square in a tall area: bars above and below", 1080, 1500, 1, 1, 1080, 1080, false},
        {"square in a wide area: bars left and right", 1500, 1080, 1, 1, 1080, 1080, true},
        {"a wide opening narrowed to the width", 1080, 1500, 1, 0.5f, 1080, 540, false},
        {"a tall opening lowered to the height", 1500, 1080, 0.5f, 1, 540, 1080, true},
        {"a small opening stays as asked", 1000, 1000, 0.5f, 0.5f, 500, 500, true},
    };
    for (const Case& c : cases) {
        const ViewImageCrop::MaskOpening o = ViewImageCrop::ComputeOpening(c.a, c.b, c.rx, c.ry);
        EXPECT_FLOAT_EQ(o.width, c.width) << c.what;
        EXPECT_FLOAT_EQ(o.height, c.height) << c.what;
        EXPECT_EQ(o.barsLeftAndRight, c.barsLeftAndRight) << c.what;
    }
}

TEST(ImageScreensTest, TheCropperSizesTheScrollViewToItsOpeningAndFitsThePicture) {
    CropWorld w;
    // The default ratio of 1 : 1 in an area of 1080 by 1500 gives a square opening of 1080. The
    // picture must fit it whole, so the zoom is the smaller of 1080 / 400 = 2.7 and 1080 / 300 =
    // 3.6.
    w.Open(Plain(400, 300));
    ASSERT_NE(w.crop, nullptr);
    RectTransform* area = RectOf(*w.crop, "ImageArea");
    ASSERT_NE(area, nullptr);
    EXPECT_FLOAT_EQ(area->width(), 1080);
    EXPECT_FLOAT_EQ(area->height(), 1500);
    EXPECT_TRUE(Active(*w.crop, "MaskV")) << "bars above and below";
    EXPECT_FALSE(Active(*w.crop, "MaskH"));
    ASSERT_NE(w.crop->m_rcCropArea.Get(), nullptr);
    EXPECT_FLOAT_EQ(w.crop->m_rcCropArea->width(), 1080);
    EXPECT_FLOAT_EQ(w.crop->m_rcCropArea->height(), 1080);
    RectTransform* scroll = RectOf(*w.crop, "PinchableScrollRect");
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->width(), 1080) << "the scroll view is the opening";
    EXPECT_FLOAT_EQ(scroll->height(), 1080);
    EXPECT_FLOAT_EQ(w.crop->pinchableScrollRect->Zoom(), 1080.f / 400) << "fitted to the opening";
    EXPECT_TRUE(w.crop->ImageContents->raycastTarget()) << "the picture takes touches";
}

TEST(ImageScreensTest, ATurnSwapsTheSidesAndFourTurnsComeBack) {
    CropWorld w;
    // Opened without a picture, so that the scroll view can be given a round size before one is
    // set.
    w.Open(nullptr);
    ASSERT_NE(w.crop, nullptr);
    // In a square of 1000 the longer side of 400 decides the zoom, 1000 / 400 = 2.5, whichever way
    // the picture is turned. The largest zoom is ten times that.
    RectOf(*w.crop, "PinchableScrollRect")->SetSizeDelta({1000, 1000});
    w.StepFrames(2);
    vesko::PinchableScrollRect& scroll = *w.crop->pinchableScrollRect;
    w.crop->m_texture = Plain(400, 300);
    w.crop->SetTexture(w.crop->m_texture, 0);
    EXPECT_FLOAT_EQ(scroll.Zoom(), 2.5f);
    EXPECT_FLOAT_EQ(scroll.MinZoom(), 2.5f);
    EXPECT_FLOAT_EQ(scroll.MaxZoom(), 25);
    // Each press takes 90 degrees off, and the fourth gives 0 instead of -360. At -90 and -270 the
    // content's sides are swapped, 300 by 400, because the scroll view has to measure the turned
    // picture.
    const std::vector<int> turns = {-90, -180, -270, 0};
    for (int turn : turns) {
        w.crop->Buttons["BtnRotateR"]->onClick().Invoke();
        EXPECT_EQ(w.crop->m_nRotateCur, turn);
        const bool sideways = turn == -90 || turn == -270;
        EXPECT_FLOAT_EQ(scroll.content()->sizeDelta().x, sideways ? 300 : 400) << turn;
        EXPECT_FLOAT_EQ(scroll.content()->sizeDelta().y, sideways ? 400 : 300) << turn;
        EXPECT_FLOAT_EQ(scroll.Zoom(), 2.5f) << turn;
    }
    EXPECT_EQ(w.crop->ImageContents->object().GetComponent<RectTransform>()->localEulerAngles().z, 0);
}

TEST(ImageScreensTest, ACropAnswersOnceWithTheOpeningShrunkToTheLimits) {
    struct Case {
        float maxWidth, maxHeight;
        int width, height;
    };
    // The opening is 1080 by 1080 and a limit of zero means no limit. With 0 and 300 only the
    // height is bounded, and the width shrinks by the same factor, 300 / 1080, so the square stays
    // a square.
    for (const Case& c : {Case{512, 512, 512, 512}, Case{0, 0, 1080, 1080}, Case{0, 300, 300, 300}}) {
        SCOPED_TRACE(c.maxWidth);
        CropWorld w;
        w.Open(Picture(), c.maxWidth, c.maxHeight);
        ASSERT_NE(w.crop, nullptr);
        vesko::engine::Button* button = w.crop->Buttons["BtnCrop"];
        ASSERT_NE(button, nullptr);
        button->onClick().Invoke();
        // The second press comes before the first crop has finished and closed the screen. It must
        // not start another capture or a second answer.
        button->onClick().Invoke();
        w.Settle();
        ASSERT_EQ(w.answers.size(), 1u) << "answered once";
        ASSERT_TRUE(w.answers[0]);
        EXPECT_EQ(w.answers[0]->width(), c.width);
        EXPECT_EQ(w.answers[0]->height(), c.height);
        EXPECT_EQ(w.TopViewName(), "Main") << "closed";
    }
}

// Leaving by the back button never calls the callback, so an opener cannot count on being
// answered.
TEST(ImageScreensTest, TheCropperClosedOtherwiseAnswersNothing) {
    CropWorld w;
    w.Open(Picture());
    w.crop->Buttons["BtnBack"]->onClick().Invoke();
    w.Settle();
    EXPECT_EQ(w.TopViewName(), "Main");
    EXPECT_TRUE(w.answers.empty());
}

TEST(ImageScreensTest, TheViewerShowsATextureOrAnAddressAndSavesItToTheAlbum) {
    StockWorld w;
    const Texture given = Plain(800, 600);
    const std::filesystem::path file = w.dir / "photo.png";
    // Encoded from a real texture, so the viewer's loader gets a file it can decode. The size of
    // 300 by 600 differs from the 800 by 600 of the given texture, which lets the width tell the
    // two sources apart.
    const std::vector<uint8_t> png = Plain(300, 600)->EncodeToPng();
    w.dir.Write("photo.png", std::string(png.begin(), png.end()));
    struct Case {
        const char* what;
        std::string url;
        Texture texture;
        int width;
    };
    const Case cases[] = {
        {"a texture", "", given, 800},
        {"an address", file.string(), nullptr, 300},
        {"an address that does not load", (w.dir / "missing.png").string(), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One world serves all the cases, so the saves of the case before have to be dropped.
        w.fake().albumSaves.clear();
        // The last argument keeps the system's viewer out, so even the local file and the texture
        // open this screen.
        ViewImage* viewer = w.nav->PushImageView(c.url, c.texture, false);
        ASSERT_NE(viewer, nullptr);
        const vesko::engine::Ref<ViewImage> ref(viewer);
        // The file is read on a worker, then shown at the pass after next.
        if (c.width > 0) {
            // Waits only where a picture is due. For the missing file the sprite never appears,
            // and Settle alone has to do.
            EXPECT_TRUE(w.de.StepUntil([&] { return ref->ImageContents->sprite() != nullptr; }));
        }
        w.Settle();
        if (c.width == 0) {
            EXPECT_FALSE(viewer->m_texture);
            EXPECT_FALSE(viewer->ImageContents->sprite()) << "empty";
        } else {
            ASSERT_TRUE(viewer->m_texture);
            EXPECT_EQ(viewer->m_texture->width(), c.width);
            EXPECT_TRUE(viewer->ImageContents->sprite()) << "shown";
            const vesko::PinchableScrollRect& scroll = *viewer->pinchableScrollRect;
            const RectTransform* view = scroll.viewRect();
            // The smaller of the two ratios shows the picture whole, without cutting off either
            // side.
            const float fit = std::min(view->width() / viewer->m_texture->width(),
                                       view->height() / viewer->m_texture->height());
            EXPECT_FLOAT_EQ(scroll.Zoom(), fit) << "the whole picture";
        }
        // Pressed in the empty case too: without a texture the button must save nothing.
        viewer->Buttons["BtnDownload"]->onClick().Invoke();
        w.StepFrames(2);
        if (c.width == 0) {
            EXPECT_TRUE(w.fake().albumSaves.empty()) << "nothing to save";
        } else {
            // The album gets no file name and a limit of 1920 in both directions. The width of the
            // copy is still the original one, so the viewer itself has not shrunk it.
            ASSERT_EQ(w.fake().albumSaves.size(), 1u);
            const auto& save = w.fake().albumSaves[0];
            EXPECT_EQ(save.fileName, "");
            EXPECT_FLOAT_EQ(save.width, 1920);
            EXPECT_FLOAT_EQ(save.height, 1920);
            ASSERT_TRUE(save.texture);
            EXPECT_NE(save.texture, viewer->m_texture) << "a copy: the album shrinks what it gets";
            EXPECT_EQ(save.texture->width(), c.width);
            ASSERT_NE(vesko::UIToast::current(), nullptr);
            EXPECT_EQ(vesko::UIToast::current()->TextMessage->text(),
                      vesko::Language::GetString("SAVED_TO_ALBUM"));
        }
        // Closing the viewer brings the stack back to the main screen, so each case starts from
        // the same place.
        viewer->Buttons["BtnBack"]->onClick().Invoke();
        w.Settle();
        EXPECT_EQ(w.TopViewName(), "Main");
    }
}

}  // namespace
