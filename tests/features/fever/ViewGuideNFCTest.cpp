/*
 * Covers the guide that shows where a phone's NFC sensor sits, from the choice of pictures by
 * device model to the paged view and its prompt. The table tests call NFCGuidePictures directly.
 * The view tests set a device model, open the guide, walk its pages with the Next button and look
 * at the objects, sprite names and recorded sprite requests. The model has to be set before the
 * guide opens, because the pictures are asked for during opening. Time passes only when a test
 * steps the engine, which makes the prompt's delay measurable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/device/nfc/NFCReceivers.h"
#include "features/fever/NFCGuidePictures.h"
#include "features/fever/ViewGuideNFC.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HPageViewItem.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/phone/DeviceInfo.h"
#include "tests/features/fever/NfcScreensFixture.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

// Page and prompt pictures come from separate tables, so a model may be in one only: SHV-E210S has
// a page picture but no prompt, SM-G973N a prompt but the default page. The comparison heeds upper
// and lower case, and the text may stand anywhere in the model. "Nexus 5X" also contains "Nexus
// 5", so the order of the rows decides that pair.
TEST(NFCGuidePicturesTest, TheFirstRowWhoseModelTextIsInTheDeviceModelChoosesEachPicture) {
    struct Case {
        const char* model;
        const char* page;
        const char* prompt;
    };
    const Case cases[] = {
        {"SM-G925F", "phone_nfc_samsung_galaxy_s6", "phone_nfc_samsung_galaxy_s6_edge_full"},
        {"SM-G920F", "phone_nfc_samsung_galaxy_s6", "phone_nfc_samung_galaxy_s6_full"},
        {"Nexus 5X", "phone_nfc_other_nexus5x", "phone_nfc_other_nexus5x_full"},
        {"LGE Nexus 5", "phone_nfc_other_nexus5", "phone_nfc_other_nexus5_full"},
        {"SHV-E300K", "phone_nfc_samsung_galaxy_s4", "phone_nfc_samsung_galaxy_s4_full"},
        {"SHV-E210S", "phone_nfc_samsung_galaxy_s3", ""},
        {"SM-G973N", "img_nfc_position_mid_2", "phone_nfc_samsung_galaxy_s10_full"},
        {"Pixel 8", "img_nfc_position_mid_2", ""},
        {"", "img_nfc_position_mid_2", ""},
        {"sm-g925f", "img_nfc_position_mid_2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(NFCGuidePictures::PagePicture(c.model), c.page);
        EXPECT_EQ(NFCGuidePictures::PromptPicture(c.model), c.prompt);
    }
}

// A picture added to either table needs a PNG in both language folders. The default page picture
// is in neither loop and is therefore put into the list first.
TEST(NFCGuidePicturesTest, EveryPictureOfTheTablesIsPackagedInEachLanguage) {
    std::vector<std::string> names{std::string(NFCGuidePictures::DEFAULT_PAGE_PICTURE)};
    for (const auto& row : NFCGuidePictures::PageTable()) names.emplace_back(row.picture);
    for (const auto& row : NFCGuidePictures::PromptTable()) names.emplace_back(row.picture);
    const std::filesystem::path images = test::TestEngine::SourceFolder() / "resources" / "assets" / "Images";
    for (const char* language : {"ko", "en"})
        for (const std::string& name : names)
            EXPECT_TRUE(std::filesystem::exists(images / language / "NFC_Guide" / (name + ".png")))
                << language << " " << name;
}

class ViewGuideNFCTest : public test::NfcScreensFixture {
protected:
    // In popup mode the guide is told through its parameters to show the prompt alone. The result
    // is null when the view was not created, so callers assert on it before using it.
    ViewGuideNFC* Open(bool a_bPopupMode = false) {
        HView* view = a_bPopupMode ? Navigation::current()->PushView(
                                         "ViewGuideNFC", HParams::Create().SetBool("POPUP_MODE", true))
                                   : Navigation::current()->PushView("ViewGuideNFC");
        // The page view lays its pages out two frames after its start.
        world.engine.StepPasses(6);
        return view ? view->object().GetComponent<ViewGuideNFC>() : nullptr;
    }
    static HPageView* Pages(ViewGuideNFC& a_guide) {
        engine::Object* o = a_guide.object().Find("Canvas/View/PageView");
        return o ? o->GetComponent<HPageView>() : nullptr;
    }
    // The image of the page object shown for the page.
    static engine::Image* SensorImage(ViewGuideNFC& a_guide, int a_nPage) {
        // Slots are found by their page index, not by their place in the list. A slot whose page
        // object has not been made yet has no child and is passed over, so the answer is null
        // until the page is laid out.
        HPageView* pages = Pages(a_guide);
        if (!pages) return nullptr;
        for (const auto& ref : pages->Slots()) {
            HPageViewItem* slot = ref.Get();
            if (!slot || slot->nItemIndex != a_nPage || slot->object().childCount() == 0) continue;
            engine::Object* image = slot->object().GetChild(0)->Find("Layout/ImageSensorPos");
            return image ? image->GetComponent<engine::Image>() : nullptr;
        }
        return nullptr;
    }
    static std::string SpriteName(engine::Image* a_image) {
        return a_image && a_image->sprite() ? a_image->sprite()->name : "<none>";
    }
    static std::string Next(ViewGuideNFC& a_guide) {
        return TextIn(a_guide.object(), "Canvas/View/BtnNext/TextNext");
    }
    static bool PromptShown(ViewGuideNFC& a_guide) {
        return ActiveIn(a_guide.object(), "Canvas/LayoutPopup");
    }
    // Goes forward only; a page at or before the current one does nothing. The check after each
    // press ends the loop if a press does not move the guide by exactly one page, which would
    // otherwise repeat forever. An ASSERT here leaves only this helper, and the calling test goes
    // on.
    void GoTo(ViewGuideNFC& a_guide, int a_nPage) {
        while (a_guide.pageIndex() < a_nPage) {
            const int before = a_guide.pageIndex();
            ASSERT_TRUE(Press(a_guide.object(), "Canvas/View/BtnNext"));
            world.engine.StepPasses(2);
            ASSERT_EQ(a_guide.pageIndex(), before + 1);
        }
    }
    // Compares the whole path, including the "en" folder, so a picture requested from another
    // language's folder does not count.
    bool Requested(const std::string& a_strPicture) const {
        for (const std::string& r : m_sprites.requests)
            if (r == "Images/en/NFC_Guide/" + a_strPicture) return true;
        return false;
    }
};

// The prompt's time starts with the arrival at the sensor page. GoTo has already stepped 2 passes
// after the last press, so 20 more make about 440 ms, still too early, and another 6 make about
// 560 ms, just past the half second. Changing the pass length or GoTo's steps shifts these sums.
TEST_F(ViewGuideNFCTest, AKnownModelGetsItsPagePictureAndItsPromptOpensHalfASecondAfterThatPage) {
    phone::DeviceInfo::SetDeviceModelOverride("SM-G925F");
    ViewGuideNFC* guide = Open();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(ViewGuideNFC::current(), guide);
    EXPECT_TRUE(guide->initGuidePopup());
    EXPECT_TRUE(Requested("phone_nfc_samsung_galaxy_s6")) << "from the language code's folder";
    engine::Object* bg = guide->object().Find("Canvas/LayoutPopup/BG");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(SpriteName(bg->GetComponent<engine::Image>()), "phone_nfc_samsung_galaxy_s6_edge_full");
    EXPECT_FALSE(PromptShown(*guide));
    EXPECT_EQ(Next(*guide), "t next");

    GoTo(*guide, ViewGuideNFC::kSensorPage);
    EXPECT_EQ(SpriteName(SensorImage(*guide, ViewGuideNFC::kSensorPage)), "phone_nfc_samsung_galaxy_s6");
    EXPECT_FALSE(PromptShown(*guide)) << "not at once";
    world.engine.StepPasses(20);  // passes of 20 ms
    EXPECT_FALSE(PromptShown(*guide));
    world.engine.StepPasses(6);
    EXPECT_TRUE(PromptShown(*guide));
    EXPECT_EQ(Next(*guide), "t next");

    // A read closes the prompt only.
    EXPECT_TRUE(NFCReceivers::CloseGuidePrompt());
    world.engine.StepPasses(2);
    EXPECT_FALSE(PromptShown(*guide));
    EXPECT_EQ(TopViewName(), "ViewGuideNFC");
}

// Fifty passes of 20 ms are one second, twice the prompt's delay, so a late prompt would be seen.
TEST_F(ViewGuideNFCTest, AnUnknownModelGetsTheDefaultPagePictureAndNoPrompt) {
    phone::DeviceInfo::SetDeviceModelOverride("Pixel 8");
    ViewGuideNFC* guide = Open();
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(guide->initGuidePopup());
    GoTo(*guide, ViewGuideNFC::kSensorPage);
    EXPECT_EQ(SpriteName(SensorImage(*guide, ViewGuideNFC::kSensorPage)), "img_nfc_position_mid_2");
    world.engine.StepPasses(50);
    EXPECT_FALSE(PromptShown(*guide));
    EXPECT_EQ(Next(*guide), "t next");
    ASSERT_TRUE(Press(guide->object(), "Canvas/View/Topbar/BtnBack"));
    world.engine.StepPasses(20);
    EXPECT_EQ(ViewGuideNFC::current(), nullptr) << "back closes the guide";
}

TEST_F(ViewGuideNFCTest, AMissingPictureLeavesTheTemplatesOne) {
    phone::DeviceInfo::SetDeviceModelOverride("SM-G925F");
    // The entries are full resource paths, as the guide requests them. Both the page picture and
    // the prompt picture are withheld, and each falls back on its own: phoneImage() is null and
    // the sprites set in the templates stay.
    m_sprites.missing = {"Images/en/NFC_Guide/phone_nfc_samsung_galaxy_s6",
                         "Images/en/NFC_Guide/phone_nfc_samsung_galaxy_s6_edge_full"};
    ViewGuideNFC* guide = Open();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->phoneImage(), nullptr);
    engine::Object* bg = guide->object().Find("Canvas/LayoutPopup/BG");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(SpriteName(bg->GetComponent<engine::Image>()), "img_nfc_popup_default");
    GoTo(*guide, ViewGuideNFC::kSensorPage);
    EXPECT_EQ(SpriteName(SensorImage(*guide, ViewGuideNFC::kSensorPage)), "img_nfc_position_mid_2");
}

TEST_F(ViewGuideNFCTest, TheLastPageShowsTheLowestReadingInTheUsersUnitAndItsNextClosesTheGuide) {
    struct Case {
        int unit;
        const char* step5;
    };
    // The lowest reading of 35.0℃ is 95.0℉ (35 × 1.8 + 32). Next on the last page closes the
    // guide, so each unit starts with a newly opened one.
    for (const Case& c : {Case{0, "t from 35.0℃ up"}, Case{1, "t from 95.0℉ up"}}) {
        SCOPED_TRACE(c.unit);
        SetUnit(c.unit);
        ViewGuideNFC* guide = Open();
        ASSERT_NE(guide, nullptr);
        HPageView* pages = Pages(*guide);
        ASSERT_NE(pages, nullptr);
        const int last = pages->nPageCount() - 1;
        ASSERT_EQ(last, 4);
        GoTo(*guide, last);
        EXPECT_EQ(Next(*guide), "t success");
        engine::Object* page = nullptr;
        // Slots can be empty references, and the page's content is the first child of its slot.
        // The text is read from that page, not from the whole guide.
        for (const auto& ref : pages->Slots())
            if (ref && ref->nItemIndex == last) page = ref->object().GetChild(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(TextIn(*page, "TextPage5"), c.step5);
        ASSERT_TRUE(Press(guide->object(), "Canvas/View/BtnNext"));
        world.engine.StepPasses(20);
        EXPECT_EQ(ViewGuideNFC::current(), nullptr);
        EXPECT_NE(TopViewName(), "ViewGuideNFC");
    }
}

// With the prompt alone there is nothing to return to, so closing it ends the guide. That differs
// from the paged mode, where a read closes the prompt and leaves the guide open.
TEST_F(ViewGuideNFCTest, ThePromptModeShowsOnlyThePromptAndItsCloseOrAReadClosesTheGuide) {
    phone::DeviceInfo::SetDeviceModelOverride("SM-G925F");
    for (const bool byRead : {false, true}) {
        SCOPED_TRACE(byRead ? "a read" : "the close button");
        // Cleared so that the check below sees only what this opening requested.
        m_sprites.requests.clear();
        ViewGuideNFC* guide = Open(true);
        ASSERT_NE(guide, nullptr);
        EXPECT_FALSE(ActiveIn(guide->object(), "Canvas/View"));
        EXPECT_TRUE(PromptShown(*guide));
        EXPECT_FALSE(Requested("phone_nfc_samsung_galaxy_s6")) << "nothing else is prepared";
        if (byRead)
            EXPECT_TRUE(NFCReceivers::CloseGuidePrompt());
        else
            ASSERT_TRUE(Press(guide->object(), "Canvas/LayoutPopup/BtnPopupClose"));
        world.engine.StepPasses(20);
        EXPECT_EQ(ViewGuideNFC::current(), nullptr);
        // The receiver must be gone whichever way the guide was closed, otherwise a later read
        // would still be offered to a closed screen.
        EXPECT_FALSE(NFCReceivers::IsRegistered(NFCReceivers::Kind::GuideNFC));
    }
}

}  // namespace
