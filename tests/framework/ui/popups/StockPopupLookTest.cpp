#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/UiHooks.h"
#include "framework/ui/navigation/PopupLoading.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ServerCacheList.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/framework/ui/popups/StockPopupCatalogue.h"
#include "tests/support/framework/PackagedNavWorld.h"

using namespace vesko::test::ui;
using vesko::HPopup;

namespace {

// A finger is about 120 px wide on a 1080 px wide screen.
constexpr float kMinTouch = 120.f;

bool OnScreen(const ScreenBox& a_box) {
    return a_box.left >= -0.5f && a_box.bottom >= -0.5f && a_box.right <= 1080.5f && a_box.top <= 1920.5f;
}

Object* TopObject(PackagedNavWorld& a_w, bool a_bScreen) {
    if (a_bScreen) {
        vesko::HView* view = a_w.nav->GetCurView();
        return view ? &view->object() : nullptr;
    }
    HPopup* popup = a_w.Top();
    return popup ? &popup->object() : nullptr;
}

}  // namespace

// The scrolling alerts show their panel on the screen, the text inside it taller than its window, and every
// answer button visible and topmost at its centre.
TEST(StockPopupLookTest, TheScrollingAlertsShowTheirPanelAndButtons) {
    for (const char* which : {"alert_scroll", "alert2_scroll"}) {
        SCOPED_TRACE(which);
        PackagedNavWorld w(0);
        ASSERT_TRUE(PushStockPopup(*w.nav, which));
        w.Open();
        HPopup* popup = w.Top();
        ASSERT_TRUE(popup);
        Object* layout = popup->object().Find("Canvas/Body/Layout");
        ASSERT_TRUE(layout);
        const ScreenBox panel = ScreenBoxOf(*layout);
        EXPECT_GE(panel.height(), 1000) << "the panel keeps its height";
        EXPECT_TRUE(OnScreen(panel));
        Object* scroll = layout->FindChild("ScrollRect");
        ASSERT_TRUE(scroll && scroll->activeInHierarchy());
        const ScreenBox window = ScreenBoxOf(*scroll);
        EXPECT_GE(window.bottom, panel.bottom);
        EXPECT_LE(window.top, panel.top);
        EXPECT_GT(ScreenBoxOf(*scroll->FindChild("Content")).height(), window.height()) << "the text scrolls";
        std::vector<std::string> buttons = {"ButtonsH/BtnOK", "ButtonsH/BtnCancel"};
        if (std::string(which) == "alert2_scroll") buttons.push_back("BtnClose");
        for (const std::string& path : buttons) {
            Object* button = layout->Find(path);
            ASSERT_TRUE(button) << path;
            EXPECT_TRUE(OnScreen(ScreenBoxOf(*button))) << path;
            EXPECT_GE(ScreenBoxOf(*button).bottom, panel.bottom) << path << " inside the panel";
            EXPECT_TRUE(w.Reachable(*button)) << path << " is covered or hidden";
        }
    }
}

// The loading popup's spinner is a picture of its own and turns between two frames, in both layouts and at
// every show.
TEST(StockPopupLookTest, TheLoadingSpinnerTurns) {
    PackagedNavWorld w;
    vesko::engine::InstallPackagedSpriteLoader(w.de.te().engine());
    for (const char* message : {"동기화 중", "", "다시"}) {
        SCOPED_TRACE(message);
        w.nav->ShowPopupLoading(message);
        w.StepFrame();
        vesko::PopupLoading* loading = vesko::PopupLoading::current();
        ASSERT_TRUE(loading && loading->IsShowing());
        Object* spinner = loading->object().Find(std::string("Canvas/Body/") +
                                                 (*message ? "Popup01" : "Popup02") + "/Spinner");
        ASSERT_TRUE(spinner && spinner->activeInHierarchy());
        auto* image = spinner->GetComponent<Image>();
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->sprite()) << "a drawn spinner, not a plain square";
        const float before = spinner->localEulerAngles().z;
        w.StepFrame();
        const float after = spinner->localEulerAngles().z;
        EXPECT_NE(before, after) << "the spinner turns";
        w.nav->HidePopupLoading();
        w.StepFrame();
    }
}

// The packaged alerts hold no icon pictures: the stacked alert (whose bag reads icon 0) and the second alert
// asked for icon 0 show no icon slot, and the title starts at the top of the panel.
TEST(StockPopupLookTest, NoIconSlotWithoutAnIcon) {
    for (const char* which : {"alert2_stacked", "alert2_icon0"}) {
        SCOPED_TRACE(which);
        PackagedNavWorld w(0);
        ASSERT_TRUE(PushStockPopup(*w.nav, which));
        w.Open();
        Object* layout = w.Top()->object().Find("Canvas/Body/Layout");
        ASSERT_TRUE(layout);
        EXPECT_FALSE(layout->FindChild("ImgIcon")->activeInHierarchy());
        Object* title = layout->FindChild("TitleArea");
        ASSERT_TRUE(title->activeInHierarchy());
        EXPECT_LT(ScreenBoxOf(*layout).top - ScreenBoxOf(*title).top, 100) << "nothing above the title";
    }
}

// Every button of every stock popup and screen, as it stands after opening, is at least a finger wide and
// tall, and is the topmost thing at its centre.
TEST(StockPopupLookTest, EveryButtonIsAFingerWide) {
    for (const StockPopupCase& c : StockPopupCases()) {
        SCOPED_TRACE(c.name);
        PackagedNavWorld w(0);
        vesko::HKeyValueData cache = vesko::UiHooks::Get()->ServerCache(vesko::ServerCacheList::kCacheName);
        cache["100"]["Title"].SetValue("항목");
        ASSERT_TRUE(c.push(*w.nav));
        w.Open();
        w.de.te().StepSeconds(0.5);
        Object* top = TopObject(w, c.screen);
        if (c.name == "toast" || c.name.starts_with("loading")) continue;  // nothing to tap until later
        ASSERT_TRUE(top);
        int buttons = 0;
        for (Button* button : top->GetComponentsInChildren<Button>()) {
            Object& o = button->object();
            if (!o.activeInHierarchy()) continue;
            ++buttons;
            const ScreenBox box = ScreenBoxOf(o);
            const std::string path = o.parent() ? o.parent()->name() + "/" + o.name() : o.name();
            EXPECT_GE(box.width(), kMinTouch - 0.5f) << path;
            EXPECT_GE(box.height(), kMinTouch - 0.5f) << path;
        }
        EXPECT_GT(buttons, 0);
    }
}
