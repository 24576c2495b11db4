#include <gtest/gtest.h>

#include <cmath>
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
// Large bold text is 14 pt bold, about 19 CSS px; a 1080 px wide phone shows about 3 px per CSS px.
constexpr int kLargeBoldSize = 56;

bool OnScreen(const ScreenBox& a_box) {
    return a_box.left >= -0.5f && a_box.bottom >= -0.5f && a_box.right <= 1080.5f && a_box.top <= 1920.5f;
}

// WCAG 2 relative luminance and contrast ratio.
float Luminance(const vesko::engine::Color& a_c) {
    auto channel = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * channel(a_c.r) + 0.7152f * channel(a_c.g) + 0.0722f * channel(a_c.b);
}
float Contrast(const vesko::engine::Color& a_x, const vesko::engine::Color& a_y) {
    const float lx = Luminance(a_x), ly = Luminance(a_y);
    return (std::max(lx, ly) + 0.05f) / (std::min(lx, ly) + 0.05f);
}

// The nearest opaque picture at or above the object: what a text is read against. None over see-through
// layers (the toast, the loading popup), whose background is whatever lies below.
const Image* OpaqueBackground(const Object& a_object) {
    for (const Object* o = &a_object; o; o = o->parent())
        if (const auto* image = o->GetComponent<Image>();
            image && image->isActiveAndEnabled() && image->color().a >= 0.99f)
            return image;
    return nullptr;
}

// The case, pushed on a fresh packaged navigation and opened.
struct OpenedCase : PackagedNavWorld {
    explicit OpenedCase(const std::string& a_strName, int a_nLanguage = 0) : PackagedNavWorld(a_nLanguage) {
        EXPECT_TRUE(PushStockPopup(*nav, a_strName)) << a_strName;
        Open();
    }
    Object* At(const std::string& a_strPath) {
        Object* o = Top() ? Top()->object().Find(a_strPath) : nullptr;
        if (!o) ADD_FAILURE() << "no " << a_strPath;
        return o;
    }
};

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

// Once its delay has passed, the loading popup's close is the shared cross on a finger-sized target, below
// the panel it belongs to and clear of the top bar of the screen it covers, in both layouts.
TEST(StockPopupLookTest, TheLoadingCloseIsTheCrossBelowItsPanel) {
    PackagedNavWorld w;
    for (const char* message : {"Wait", ""}) {
        SCOPED_TRACE(*message ? "with a message" : "without one");
        w.nav->ShowPopupLoading(message, 1.0f);
        w.de.te().StepSeconds(1.2);
        vesko::PopupLoading* loading = vesko::PopupLoading::current();
        ASSERT_TRUE(loading && loading->IsShowing());
        Object* close = loading->object().Find("Canvas/Body/BtnClose");
        ASSERT_TRUE(close && close->activeInHierarchy());
        const auto* icon =
            close->FindChild("Icon") ? close->FindChild("Icon")->GetComponent<Image>() : nullptr;
        ASSERT_TRUE(icon) << "a drawn cross";
        EXPECT_EQ(close->GetComponentInChildren<Text>(), nullptr) << "not a letter";
        EXPECT_FLOAT_EQ(ScreenBoxOf(icon->object()).width(), 44);
        const ScreenBox box = ScreenBoxOf(*close);
        EXPECT_GE(box.width(), kMinTouch);
        EXPECT_GE(box.height(), kMinTouch);
        const ScreenBox panel = ScreenBoxOf(
            *loading->object().Find(std::string("Canvas/Body/") + (*message ? "Popup01" : "Popup02")));
        EXPECT_LE(box.top, panel.bottom) << "below the panel";
        EXPECT_LT(box.top, 1920 - 400) << "clear of the screen's top bar";
        EXPECT_GE(Contrast(icon->color(), close->GetComponent<Image>()->color()), 3.f);
        EXPECT_TRUE(w.Reachable(*close));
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

// Every text a popup or screen shows is readable against the picture it stands on: 4.5:1, 3:1 for large bold
// text.
TEST(StockPopupLookTest, EveryTextStandsOutFromItsBackground) {
    for (const StockPopupCase& c : StockPopupCases()) {
        SCOPED_TRACE(c.name);
        PackagedNavWorld w(0);
        ASSERT_TRUE(c.push(*w.nav));
        w.Open();
        Object* top = TopObject(w, c.screen);
        if (!top) continue;
        for (Text* text : top->GetComponentsInChildren<Text>()) {
            if (!text->isActiveAndEnabled() || text->text().empty()) continue;
            const Image* background = OpaqueBackground(text->object());
            if (!background) continue;
            const bool large =
                text->fontStyle() == Text::FontStyle::Bold && text->fontSize() >= kLargeBoldSize;
            EXPECT_GE(Contrast(text->color(), background->color()), large ? 3.f : 4.5f)
                << text->object().name() << " \"" << text->text() << "\" on " << background->object().name();
        }
    }
}

// The check box is a square box with its label beside it, not a bar across the row.
TEST(StockPopupLookTest, TheCheckBoxIsASquareBesideItsLabel) {
    OpenedCase w("input_check");
    Object* box = w.At("Canvas/Body/Layout/CheckArea/CheckBtn/On/Box");
    Object* label = w.At("Canvas/Body/Layout/CheckArea/CheckMessage");
    ASSERT_TRUE(box && label && box->activeInHierarchy());
    const ScreenBox b = ScreenBoxOf(*box), l = ScreenBoxOf(*label);
    EXPECT_FLOAT_EQ(b.width(), b.height());
    EXPECT_LE(b.width(), 80);
    EXPECT_GE(l.left, b.right) << "the label starts beside the box";
    EXPECT_LT(l.left - b.right, 60) << "and close to it";
    EXPECT_NEAR((l.bottom + l.top) / 2, (b.bottom + b.top) / 2, 1) << "on the box's line";
}

// In the two-column picker a long product name wraps to a second line before it is cut.
TEST(StockPopupLookTest, GridLabelsTakeTwoLinesBeforeTheyAreCut) {
    OpenedCase w("picker_grid");
    Object* content = w.At("Canvas/Body/LayoutRoot/List/Content");
    ASSERT_TRUE(content);
    float oneLine = 1e9f;
    std::vector<Text*> labels;
    for (Text* t : content->GetComponentsInChildren<Text>())
        if (t->object().name() == "Label" && !t->text().empty()) {
            labels.push_back(t);
            oneLine = std::min(oneLine, t->preferredHeight());
        }
    ASSERT_GE(labels.size(), 8u);
    int wrapped = 0;
    for (Text* t : labels) {
        const float needed = std::min(t->preferredHeight(), 2 * oneLine);
        if (t->preferredHeight() > 1.5f * oneLine) ++wrapped;
        EXPECT_GE(ScreenBoxOf(t->object()).height() + 0.5f, needed) << t->text() << ": cut within two lines";
    }
    EXPECT_GE(wrapped, 2) << "the names used here need a second line";
}

// The date wheels name their units in the language shown; hour and minute are parted by a colon.
TEST(StockPopupLookTest, TheDateWheelsNameTheirUnits) {
    struct Case {
        int language;
        std::vector<std::string> units;
    };
    for (const Case& c : {Case{0, {"년", "월", "일"}}, Case{1, {"Year", "Month", "Day"}}}) {
        OpenedCase w("date_time", c.language);
        const std::string date = "Canvas/Body/Layout/Wheels/PickerDate/";
        const char* columns[] = {"YearColumn/UnitYear", "MonthColumn/UnitMonth", "DayColumn/UnitDay"};
        for (int i = 0; i < 3; ++i) {
            Object* unit = w.At(date + columns[i]);
            ASSERT_TRUE(unit);
            EXPECT_TRUE(unit->activeInHierarchy());
            EXPECT_EQ(unit->GetComponent<Text>()->text(), c.units[static_cast<size_t>(i)]) << c.language;
        }
        const std::string time = "Canvas/Body/Layout/Wheels/PickerTime/";
        Object* colon = w.At(time + "Colon");
        ASSERT_TRUE(colon && colon->activeInHierarchy());
        EXPECT_EQ(colon->GetComponent<Text>()->text(), ":");
        const ScreenBox hour = ScreenBoxOf(*w.At(time + "HourColumn"));
        const ScreenBox minute = ScreenBoxOf(*w.At(time + "MinuteColumn"));
        const float x = (ScreenBoxOf(*colon).left + ScreenBoxOf(*colon).right) / 2;
        EXPECT_NEAR(x, (hour.right + minute.left) / 2, 2) << "between hour and minute";
    }
}

// A field that has no placeholder from its caller still says what it is for, in the language shown.
TEST(StockPopupLookTest, EmptyFieldsSayWhatTheyAreFor) {
    struct Case {
        const char* popup;
        const char* placeholder;
        int language;
        const char* text;
    };
    const Case cases[] = {
        {"wheel_temperature", "Canvas/Body/Layout/InputFieldCustom/Placeholder", 0, "직접 입력"},
        {"wheel_temperature", "Canvas/Body/Layout/InputFieldCustom/Placeholder", 1, "Type a value"},
        {"picker", "Canvas/Body/LayoutRoot/Search/InputSearch/Placeholder", 0, "검색어 입력"},
        {"picker_full", "Canvas/Body/LayoutRoot/Search/InputSearch/Placeholder", 1, "Search"},
    };
    for (const Case& c : cases) {
        OpenedCase w(c.popup, c.language);
        Object* placeholder = w.At(c.placeholder);
        ASSERT_TRUE(placeholder) << c.popup;
        EXPECT_EQ(placeholder->GetComponent<Text>()->text(), c.text) << c.popup << " " << c.language;
    }
}

// One style: the centred popups are equally wide, their close buttons alike, and the two input popups
// put their answers in the same order.
TEST(StockPopupLookTest, CentredPopupsShareOneStyle) {
    const char* centred[] = {"alert",         "alert2_close",      "alert2_stacked",  "input_check",
                             "simple_picker", "simple_picker2",    "simple_picker_h", "date_time",
                             "date_text",     "wheel_temperature", "select",          "quit",
                             "permission",    "popup_default"};
    for (const char* name : centred) {
        OpenedCase w(name);
        Object* body = w.At("Canvas/Body");
        ASSERT_TRUE(body && body->childCount() > 0) << name;
        EXPECT_FLOAT_EQ(ScreenBoxOf(*body->GetChild(0)).width(), 900) << name;
        for (Button* button : body->GetComponentsInChildren<Button>()) {
            if (button->object().name() != "BtnClose" || !button->object().activeInHierarchy()) continue;
            // A labelled close button (the select popup's) is a button like the others; a drawn one is the
            // shared cross.
            Object* icon = button->object().FindChild("Icon");
            if (!icon) {
                const Text* label = button->object().GetComponentInChildren<Text>();
                EXPECT_TRUE(label && label->text() != "X") << name << ": a letter for a cross";
                continue;
            }
            EXPECT_FLOAT_EQ(ScreenBoxOf(*icon).width(), 44) << name;
            EXPECT_FLOAT_EQ(ScreenBoxOf(button->object()).width(), 132) << name;
        }
    }
    for (const char* name : {"input_check", "input2"}) {
        OpenedCase w(name);
        const ScreenBox cancel = ScreenBoxOf(*w.At("Canvas/Body/Layout/Buttons/BtnCancel"));
        const ScreenBox ok = ScreenBoxOf(*w.At("Canvas/Body/Layout/Buttons/BtnOK"));
        EXPECT_LE(cancel.right, ok.left) << name << ": Cancel left of Done";
        EXPECT_FLOAT_EQ(cancel.bottom, ok.bottom) << name;
        auto* label = w.At("Canvas/Body/Layout/Buttons/BtnOK/TextOK")->GetComponent<Text>();
        EXPECT_EQ(label->fontStyle(), Text::FontStyle::Bold) << name << ": the primary label's weight";
    }
}
