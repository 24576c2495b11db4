// A parent in `vesko` records reactions after a vaccination from the hub's carousel page: two symptoms (or a
// local reaction and its size), a photo picked in the gallery, Done; the photo reaches the file server, the
// follow-up page opens, and the timeline row reopens the entry with the photo loaded from the server's
// address. With VESKO_ROAD_CAPTURE_DIR set, the screens are captured there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/home/timeline/ViewTimeline.h"
#include "features/vaccine/ViewVaccineGuide.h"
#include "features/vaccine/ViewVaccineLocalReaction.h"
#include "features/vaccine/ViewVaccineLocalReactionSideEffect.h"
#include "features/vaccine/ViewVaccineReaction.h"
#include "features/vaccine/ViewVaccineReactionQna.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/media/MediaPicker.h"
#include "tests/features/vaccine/VaccineRoad.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

// The gallery's pictures folder holds a small JPEG and a small PNG.
struct Pictures {
    test::TempDir home;
    test::ScopedEnv env;
    Pictures() {
        // Set while the fixture's members are being built, ahead of the app world, so the app sees
        // the folder from its start.
        env.Set("XDG_PICTURES_DIR", (home / "Pictures").string());
        for (const bool png : {false, true}) {
            // Both pictures are 64 wide, so the width checked after the download holds whichever
            // of them the gallery lists first.
            std::shared_ptr<engine::Texture2D> t =
                engine::Texture2D::Create(64, 48, engine::TextureFormat::RGB24);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    t->SetPixel(x, y, engine::Color{png ? 0.2f : 0.9f, 0.5f, x < 32 ? 0.3f : 0.8f, 1});
            t->Apply();
            const std::vector<uint8_t> bytes = png ? t->EncodeToPng() : t->EncodeToJpg(90);
            home.Write(png ? "Pictures/arm.png" : "Pictures/rash.jpg",
                       std::string(bytes.begin(), bytes.end()));
        }
    }
};

class ReactionDiaryRoadTest : public ::testing::Test {
protected:
    // The member is seeded before the app starts, and the child is selected only once the main
    // screen is reached. The last frames let the selection take effect before a screen is opened.
    void Start() {
        test::road::SeedMember(world);
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(test::road::ReachMain(world));
        ASSERT_TRUE(
            test::road::SelectChild(world, {{"name", "Ari"}, {"birthday", "1990-03-01"}, {"weight", "60"}}));
        world.StepFrames(3);
    }
    // A tap once the object is the topmost one at its centre (a screen still sliding in covers nothing then).
    bool TapSettled(const engine::Object& a_object) {
        // The topmost object is often a child of the button, such as its label or image, so the
        // search climbs through the parents until it meets the target. An object that is covered
        // by something else never matches, and the wait then fails without a tap.
        const auto under = [&] {
            for (const engine::Object* o = world.ui().TopmostAt(world.ui().ScreenCentreOf(a_object)); o;
                 o = o->parent())
                if (o == &a_object) return true;
            return false;
        };
        return world.StepUntil(under) && world.ui().Tap(a_object);
    }
    // A missing or inactive button fails at once; only a covered one is waited for. A caller must
    // therefore make sure that the screen has filled its Buttons before calling this.
    bool Tap(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        return button && button->object().activeInHierarchy() && TapSettled(button->object());
    }
    // A toggle has a separate button for each state, and the one for the present state is the one
    // to tap. A toggle that is on is tapped on its on face, which is why the state is read first.
    bool TapToggle(HDicObject& a_screen, const char* a_szToggle) {
        ToggleButton* toggle = a_screen.ToggleButtons[a_szToggle];
        engine::Button* face =
            toggle ? (toggle->On() ? toggle->OnFaceButton() : toggle->OffFaceButton()) : nullptr;
        return face && TapSettled(face->object());
    }
    // The hub on its carousel page, then the button there.
    bool OpenFromHub(const char* a_szButton) {
        Navigation::current()->PushView("ViewVaccineGuide");
        // The name on top and the live instance are both awaited, because current() is
        // dereferenced right after.
        if (!world.StepUntil(
                [&] { return ViewVaccineGuide::current() && world.TopView() == "ViewVaccineGuide"; }))
            return false;
        world.StepFrames(3);
        ViewVaccineGuide* hub = ViewVaccineGuide::current();
        // The buttons that the tests open from here carry P12 in their names and sit on this page.
        // The frames after the jump let the page come to rest before the tap.
        hub->GoToPage(12);
        world.StepFrames(5);
        return Tap(*hub, a_szButton);
    }
    // The gallery's chooser, its first file and OK.
    bool PickFirstPicture(ReactionDiaryScreen& a_screen) {
        // Counted before the chooser opens, so that the wait at the end sees exactly one more
        // photo, even on a screen that already has some.
        const int before = a_screen.m_photos.Count();
        if (!Tap(a_screen, "BtnAddFile")) return false;
        phone::MediaChooser& chooser = phone::MediaPicker::Of(world.engine()).chooser();
        if (!world.StepUntil([&] { return chooser.shown(); })) return false;
        world.StepFrames(3);
        // The first tap only selects the file; the photo is handed over by OK. It need not be
        // there on the next frame, hence the wait for the count.
        if (!world.ui().Tap("MediaChooser/Dim/Card/List/Content/Row0")) return false;
        if (!world.ui().Tap("MediaChooser/Dim/Card/BtnOk")) return false;
        return world.StepUntil([&] { return a_screen.m_photos.Count() == before + 1; });
    }
    // The timeline (its tutorial seen), and the tap on the row of the record.
    bool OpenFromTimeline(const std::string& a_strId) {
        // Must be set before the view is pushed, or the tutorial could lie over the rows.
        DataManager::SetBool("TUTORIAL_03_SKIP", true);
        Navigation::current()->PushView("ViewTimeline");
        if (!world.StepUntil([&] { return ViewTimeline::current() && world.TopView() == "ViewTimeline"; }))
            return false;
        engine::Object* line = nullptr;
        // The rows are searched again on every step, since the list may still be filling. The
        // match is by record key, and the object to tap is the row's History child, not the row
        // itself.
        if (!world.StepUntil([&] {
                for (HScrollItem* row :
                     ViewTimeline::current()->object().GetComponentsInChildren<HScrollItem>()) {
                    // Not every row need carry a record: TryGet gives null when the entry is
                    // absent, and the pointer it finds may itself be empty. Both are checked
                    // before the key is read.
                    const auto* record = row->Params.TryGet<HKeyValueDataNode::Ptr>("DataItem");
                    if (record && *record && (*record)->Key() == a_strId)
                        line = row->object().FindChild("History");
                }
                return line != nullptr;
            })) {
            // Names the missing record in the test log; the false result then lets the caller's
            // ASSERT_TRUE end the test.
            ADD_FAILURE() << "no timeline row for " << a_strId;
            return false;
        }
        return TapSettled(*line);
    }
    // Expects a single photo under key 1, whose address is known at once while its picture arrives
    // later. The picture is awaited first, then the sprite on screen is checked for the original
    // width of 64.
    void ExpectPhotoFromServer(ReactionDiaryScreen& a_screen, const std::string& a_strUrl) {
        ASSERT_EQ(a_screen.m_photos.Keys(), (std::vector<std::string>{"1"}));
        EXPECT_EQ(a_screen.m_photos.Url("1"), a_strUrl);
        ASSERT_TRUE(world.StepUntil([&] { return a_screen.m_photos.Picture("1") != nullptr; }))
            << "downloaded";
        const engine::Image* shown =
            a_screen.m_photos.Item("1")->FindChild("Image")->GetComponent<engine::Image>();
        ASSERT_TRUE(shown->sprite());
        EXPECT_EQ(shown->sprite()->width, 64);
    }

    // Declared before the world on purpose: members are built in this order and destroyed in
    // reverse, so the pictures folder and its variable exist for the whole life of the app.
    Pictures pictures;
    test::AppWorld world;
};

TEST_F(ReactionDiaryRoadTest, ASystemicReactionWithAPhotoIsSavedAndReopenedFromTheTimeline) {
    Start();
    ASSERT_TRUE(OpenFromHub("BtnManageP12-3"));
    ASSERT_TRUE(world.StepUntil(
        [&] { return ViewVaccineReaction::current() && world.TopView() == "ViewVaccineReaction"; }));
    world.StepFrames(5);
    ViewVaccineReaction& diary = *ViewVaccineReaction::current();
    // These two toggles become the 2,4 expected in data_1 below.
    ASSERT_TRUE(TapToggle(diary, "BtnSelTG1-2"));
    ASSERT_TRUE(TapToggle(diary, "BtnSelTG1-4"));
    EXPECT_TRUE(diary.Texts["TextType01"]->object().activeInHierarchy()) << "the first kind's advice";
    ASSERT_TRUE(PickFirstPicture(diary));
    world.StepFrames(10);
    test::road::Capture(world, "ViewVaccineReaction");
    ASSERT_TRUE(Tap(diary, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineReactionQna"; }));

    const std::vector<test::RecordedRequest> uploads = world.server.RequestsTo(test::AppServer::kFilePath);
    ASSERT_EQ(uploads.size(), 1u);
    // The name under which the photo was sent is read from the request, and both the file on the
    // server and the address in the record are then checked against it.
    const std::string name = uploads[0].files.at(0).fileName;
    EXPECT_TRUE(fs::exists(world.server.FileRoot() / "Files/ATTACHED" / name))
        << "the photo reached the server";
    // Type 106 holds this diary's records, for child 5. The local reaction uses type 105 and keeps
    // its photo address in data_3, because its data_2 is taken by the size.
    HKeyValueData rows = AppData::current().dbFever->GetMDDataItems(106, 5);
    ASSERT_EQ(rows.Count(), 1);
    const std::string id = rows[0]->Key();
    const std::string url = world.server.FileUrl("ATTACHED/" + name);
    EXPECT_EQ((*rows[0])["data_1"].Value(), "2,4");
    EXPECT_EQ((*rows[0])["data_2"].Value(), url);
    test::road::Capture(world, "ViewVaccineReactionQna");

    // The view can be on top before its Buttons are filled, and Tap() gives up at once on a
    // missing button, so the button itself is awaited.
    ASSERT_TRUE(world.StepUntil([] {
        ViewVaccineReactionQna* qna = ViewVaccineReactionQna::current();
        return qna && qna->Buttons["BtnBack"];
    })) << "the page has started";
    ASSERT_TRUE(Tap(*ViewVaccineReactionQna::current(), "BtnBack"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineGuide"; }));
    ASSERT_TRUE(OpenFromTimeline(id));
    ASSERT_TRUE(world.StepUntil(
        [&] { return ViewVaccineReaction::current() && world.TopView() == "ViewVaccineReaction"; }));
    world.StepFrames(3);
    // Fetched afresh, because the earlier reference belongs to the screen that Done closed. The
    // key check shows that the timeline opened the saved record and not an empty entry.
    ViewVaccineReaction& again = *ViewVaccineReaction::current();
    EXPECT_EQ(again.m_dataCur->Key(), id);
    EXPECT_TRUE(again.ToggleButtons["BtnSelTG1-2"]->On());
    EXPECT_TRUE(again.ToggleButtons["BtnSelTG1-4"]->On());
    ExpectPhotoFromServer(again, url);
}

TEST_F(ReactionDiaryRoadTest, ALocalReactionWithAPhotoIsSavedAndReopenedFromTheTimeline) {
    Start();
    ASSERT_TRUE(OpenFromHub("BtnManageP12-2"));
    ASSERT_TRUE(world.StepUntil([&] {
        return ViewVaccineLocalReaction::current() && world.TopView() == "ViewVaccineLocalReaction";
    }));
    world.StepFrames(5);
    ViewVaccineLocalReaction& diary = *ViewVaccineLocalReaction::current();
    ASSERT_TRUE(TapToggle(diary, "BtnSelTG1-1"));
    ASSERT_TRUE(TapToggle(diary, "BtnSelTG1-3"));
    // TG1 and TG2 are separate groups: 1 and 3 of the first are joined in data_1 as 1,3, and this
    // one goes alone into data_2 as 1.
    ASSERT_TRUE(TapToggle(diary, "BtnSelTG2-1"));
    ASSERT_TRUE(PickFirstPicture(diary));
    world.StepFrames(10);
    test::road::Capture(world, "ViewVaccineLocalReaction");
    ASSERT_TRUE(Tap(diary, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineLocalReactionSideEffect"; }));
    test::road::Capture(world, "ViewVaccineLocalReactionSideEffect");

    const std::vector<test::RecordedRequest> uploads = world.server.RequestsTo(test::AppServer::kFilePath);
    ASSERT_EQ(uploads.size(), 1u);
    const std::string url = world.server.FileUrl("ATTACHED/" + uploads[0].files.at(0).fileName);
    HKeyValueData rows = AppData::current().dbFever->GetMDDataItems(105, 5);
    ASSERT_EQ(rows.Count(), 1);
    const std::string id = rows[0]->Key();
    EXPECT_EQ((*rows[0])["data_1"].Value(), "1,3");
    EXPECT_EQ((*rows[0])["data_2"].Value(), "1");
    EXPECT_EQ((*rows[0])["data_3"].Value(), url);

    // Same wait as for the other follow-up page, but this one is left through its own BtnDone,
    // which must also lead back to the hub.
    ASSERT_TRUE(world.StepUntil([] {
        ViewVaccineLocalReactionSideEffect* page = ViewVaccineLocalReactionSideEffect::current();
        return page && page->Buttons["BtnDone"];
    })) << "the page has started";
    ASSERT_TRUE(Tap(*ViewVaccineLocalReactionSideEffect::current(), "BtnDone"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineGuide"; }));
    ASSERT_TRUE(OpenFromTimeline(id));
    ASSERT_TRUE(world.StepUntil([&] {
        return ViewVaccineLocalReaction::current() && world.TopView() == "ViewVaccineLocalReaction";
    }));
    world.StepFrames(3);
    ViewVaccineLocalReaction& again = *ViewVaccineLocalReaction::current();
    EXPECT_EQ(again.m_dataCur->Key(), id);
    // The size is restored from data_2, a field that the systemic diary uses for its photo
    // address.
    EXPECT_TRUE(again.ToggleButtons["BtnSelTG2-1"]->On());
    ExpectPhotoFromServer(again, url);
}

}  // namespace
