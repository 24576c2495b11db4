// A parent's first child in `vesko`, given with taps and typing: the main screen without children offers
// "BtnAddChild"; the profile takes the name, the birthday from its wheel, the sex, the weight from its wheel
// and a photo from the gallery through the cropper; the save tells "saved" and the main screen shows the
// child with the photo. The next sync sends the child with its photo uploaded. The companion template (in its
// edit mode, which no screen opens yet) then answers the test questions for that child. With
// VESKO_PROFILE_CAPTURE_DIR set, the profile and the cropper are captured there as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/account/ViewAddBaby.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/ViewImageCrop.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/media/MediaPicker.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

void Capture(test::AppWorld& a_world, const char* a_szName) {
    const char* dir = std::getenv("VESKO_PROFILE_CAPTURE_DIR");
    if (!dir || !*dir) return;
    a_world.StepFrames(3);
    EXPECT_TRUE(engine::SaveScreenPng((std::filesystem::path(dir) / a_szName).string()));
}

// A button below the object, found by its object's name.
engine::Button* ButtonBelow(engine::Object& a_root, const std::string& a_strName) {
    for (engine::Button* button : a_root.GetComponentsInChildren<engine::Button>(false))
        if (button->object().name() == a_strName) return button;
    return nullptr;
}

struct Road {
    test::AppWorld world;
    test::TempDir pictures;

    Navigation& nav() { return *Navigation::current(); }
    bool Tap(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        if (!button) return false;
        const bool hit = world.ui().Tap(button->object());
        world.StepFrames(2);
        return hit;
    }
    // Waits for the popup, then taps its button of that name.
    bool TapInPopup(const char* a_szButton) {
        if (!world.StepUntil([&] { return nav().GetCurPopup() != nullptr; })) return false;
        world.StepFrames(3);
        engine::Button* button = ButtonBelow(nav().GetCurPopup()->object(), a_szButton);
        if (!button) return false;
        const bool hit = world.ui().Tap(button->object());
        world.StepFrames(2);
        return hit;
    }
    bool TypeInto(engine::Object& a_field, const std::string& a_strText) {
        if (!world.ui().Tap(a_field)) return false;
        world.StepFrames(1);
        world.ui().Type(a_strText);
        world.StepFrames(1);
        auto* field = a_field.GetComponent<engine::NativeKeyboardField>();
        return field && field->text() == a_strText;
    }
    // The unchosen face of the group's button at the index, which a user taps.
    engine::Object* Choice(HDicObject& a_screen, const char* a_szGroup, int a_nIndex) {
        HDicMark* mark = a_screen.DicMarks[a_szGroup];
        auto* group = mark ? mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
        if (!group || a_nIndex >= static_cast<int>(group->ToggleButtons.size())) return nullptr;
        ToggleButton* button = group->ToggleButtons[static_cast<size_t>(a_nIndex)].Get();
        engine::Button* face = button ? button->OffFaceButton() : nullptr;
        return face ? &face->object() : nullptr;
    }
    std::string PhotoFile() {
        std::shared_ptr<engine::Texture2D> picture =
            engine::Texture2D::Create(640, 480, engine::TextureFormat::RGB24);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                picture->SetPixel(x, y, engine::Color{x < 320 ? 0.9f : 0.2f, 0.5f, y < 240 ? 0.3f : 0.8f, 1});
        picture->Apply();
        const std::vector<uint8_t> jpeg = picture->EncodeToJpg(90);
        return pictures.Write("child.jpg", std::string(jpeg.begin(), jpeg.end())).string();
    }
};

TEST(ChildProfileRoadTest, AFirstChildIsAddedWithItsPhotoAndShownOnTheMainScreen) {
    Road r;
    test::AppWorld& world = r.world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
    world.SeedSetting("AppData.OptionData", R"({"UnitTemp":"0","UnitWeight":"0"})");
    world.server.UseDiaryState();
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
    AppData::current().option.SetUnitWeight(0);
    world.StepFrames(5);

    ASSERT_TRUE(r.Tap(*ViewMain::current(), "BtnAddChild")) << "offered without children";
    ASSERT_TRUE(world.StepUntil([&] { return ViewAddBaby::current() && ViewAddBaby::current()->IsReady(); }));
    world.StepFrames(3);
    ViewAddBaby& profile = *ViewAddBaby::current();
    const engine::Ref<ViewAddBaby> ref(&profile);

    ASSERT_TRUE(r.TypeInto(profile.DicMarks["InputFieldName"]->object(), "Dana"));
    ASSERT_TRUE(r.Tap(profile, "BtnBirthday"));
    ASSERT_TRUE(r.TapInPopup("BtnOK")) << "the birthday wheel, at today";
    EXPECT_EQ(profile.Texts["TextBirthday"]->text(), HString::ToDateTimeToA(HTime::Now()).substr(0, 10));
    ASSERT_NE(r.Choice(profile, "ToggleButtonSelectorGender", 1), nullptr);
    ASSERT_TRUE(world.ui().Tap(*r.Choice(profile, "ToggleButtonSelectorGender", 1)));
    world.StepFrames(2);
    ASSERT_TRUE(r.Tap(profile, "BtnWeight"));
    ASSERT_TRUE(world.StepUntil([&] { return r.nav().GetCurPopup() != nullptr; }));
    world.StepFrames(3);
    auto* wheels = r.nav().GetCurPopup()->object().GetComponent<PopupScrollPicker>();
    ASSERT_NE(wheels, nullptr);
    ASSERT_TRUE(r.TypeInto(wheels->m_inputCustom->object(), "11.5"));
    ASSERT_TRUE(r.TapInPopup("BtnOK"));
    EXPECT_EQ(profile.Texts["TextWeight"]->text(), "11.5");

    phone::MediaPicker::Of(world.engine()).ScriptGalleryAnswer(r.PhotoFile());
    ASSERT_TRUE(r.Tap(profile, "UserPhoto"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewImageCrop"; })) << "the cropper opens";
    world.StepFrames(5);
    Capture(world, "ViewImageCrop.png");
    HView* cropView = r.nav().GetCurView();
    auto* crop = cropView->object().GetComponent<ViewImageCrop>();
    ASSERT_NE(crop, nullptr);
    ASSERT_TRUE(r.Tap(*crop, "BtnCrop"));
    ASSERT_TRUE(world.StepUntil([&] {
        return world.TopView() == "ViewAddBaby" && !profile.m_strPhotoPath.empty();
    })) << "back on the profile with the saved photo";
    const std::filesystem::path photo = profile.m_strPhotoPath;
    EXPECT_TRUE(std::filesystem::exists(photo));
    EXPECT_EQ(photo.parent_path().filename(), ".Cache");
    EXPECT_EQ(photo.extension(), ".jpg");
    ASSERT_TRUE(profile.Images["ImgPhoto"]->sprite()) << "shown at once";
    EXPECT_EQ(engine::TextureOf(*profile.Images["ImgPhoto"]->sprite())->width(), 512) << "cropped square";
    Capture(world, "ViewAddBaby.png");

    ASSERT_TRUE(r.Tap(profile, "BtnSave"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupAlert"; }));
    EXPECT_EQ(r.nav().GetCurPopup()->Params.GetString("Message"), Language::GetString("saved"));
    ASSERT_TRUE(r.TapInPopup("BtnOK"));
    ASSERT_TRUE(world.StepUntil([&] { return !ref.Get() && world.TopView() == "ViewMain"; }));

    // The main screen shows the child and its photo.
    ViewMain& main = *ViewMain::current();
    ASSERT_TRUE(world.StepUntil([&] { return main.Texts["TextBabyName"]->text() == "Dana"; }));
    HSpriteSelector* shown = main.DicMarks["ImgBabyPhoto"]->hSpriteSelector();
    ASSERT_NE(shown, nullptr);
    engine::Image* image =
        shown->TargetImage.Get() ? shown->TargetImage.Get() : shown->object().GetComponent<engine::Image>();
    ASSERT_TRUE(world.StepUntil(
        [&] { return image->sprite() && engine::TextureOf(*image->sprite())->width() == 512; }));

    // The next sync sends the child, its photo uploaded first into the file server's PHOTO folder.
    ASSERT_TRUE(world.StepUntil([&] { return !world.server.DiaryChildren(12).empty(); }));
    const test::AppServer::Row sent = world.server.DiaryChildren(12).front();
    EXPECT_EQ(sent.at("name"), "Dana");
    EXPECT_EQ(sent.at("weight"), "11.50");
    EXPECT_EQ(sent.at("gender"), "1");
    const std::string url = sent.at("url_baby_photo");
    EXPECT_NE(url.find("/Files/PHOTO/"), std::string::npos) << url;
    EXPECT_TRUE(std::filesystem::exists(world.server.FileRoot() / "Files" / "PHOTO" /
                                        std::filesystem::path(url).filename()));

    // The companion template, for the same child: the test was positive, on the day shown.
    AppDataCache& cache = AppData::current().DataCache;
    ASSERT_TRUE(world.StepUntil([&] {
        return cache.SelBabyID() > 0 && cache.GetBabyData(cache.SelBabyID());
    })) << "the child under its server id";
    const int64_t child = cache.SelBabyID();
    r.nav().PushView("ViewAddBaby_QV", HParams::Create().SetString("Mode", "Covid19").Set("BabyID", child));
    ASSERT_TRUE(world.StepUntil([&] { return ViewAddBaby::current() && ViewAddBaby::current()->IsReady(); }));
    world.StepFrames(3);
    ViewAddBaby& qv = *ViewAddBaby::current();
    const engine::Ref<ViewAddBaby> qvRef(&qv);
    ASSERT_TRUE(world.ui().Tap(*r.Choice(qv, "BtnSelL11", 1)));
    world.StepFrames(2);
    ASSERT_TRUE(qv.DicMarks["L12"]->object().activeInHierarchy()) << "the result question opens";
    // The questions lie below the profile rows: scrolled up into sight.
    world.ui().Drag(world.ui().ScreenCentreOf(qv.DicMarks["L4"]->object()), {0, 700}, 2000);
    world.StepFrames(30);
    ASSERT_TRUE(world.ui().Tap(*r.Choice(qv, "BtnSelL12", 1)));
    world.StepFrames(2);
    Capture(world, "ViewAddBaby_QV.png");
    ASSERT_TRUE(r.Tap(qv, "BtnSave"));
    // The stored two-decimal weight always reads as a change, so the child is written as well.
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupAlert"; }));
    EXPECT_EQ(r.nav().GetCurPopup()->Params.GetString("Message"), Language::GetString("saved"));
    ASSERT_TRUE(r.TapInPopup("BtnOK"));
    ASSERT_TRUE(world.StepUntil([&] { return !qvRef.Get(); }));
    HKeyValueData records = AppData::current().dbFever->GetCovidRecordDataItems(child);
    ASSERT_EQ(records.Count(), 1);
    EXPECT_EQ((*records[0])["data_1"].Value(), "1");
    EXPECT_EQ((*records[0])["data_2"].Value(), "1");
    EXPECT_EQ((*records[0])["data_3"].Value(), HString::ToDateTimeToA(HTime::Now()).substr(0, 10));
}

}  // namespace
