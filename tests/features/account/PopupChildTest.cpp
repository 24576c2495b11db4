/*
 * Drives the child-selection drawer through a running app against a scripted server and checks
 * what it shows, answers and leaves behind. Two tests call the drawer's static text functions and
 * need a started app only for its language texts. The others build a `DrawerWorld`, which signs
 * in, may seed children, and pushes the drawer with a callback whose answers go into a shared
 * vector. The app moves on only as frames are stepped, so a check that depends on a slide, a toast
 * or a download waits with `StepUntil` first. The selected child lives in the `AppData` cache,
 * which the tests read after the drawer has closed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/account/PopupChild.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// The phone edition's texts, for the tests of the texts alone.
struct TextsWorld {
    // gtest's `ASSERT_*` macros return from the function and so can't be used in a constructor; a
    // failed start is recorded here and the test body still runs.
    TextsWorld() { EXPECT_TRUE(world.Start()); }
    test::AppWorld world;
};

TEST(PopupChildTest, TheAgeLineCountsDaysThenMonthsThenYears) {
    TextsWorld texts;
    // A fixed clock, passed to `AgeText` as an argument, keeps the day counts independent of when
    // the test runs.
    const DateTime now(2026, 12, 18, 10, 0, 0);
    struct Case {
        const char* name;
        std::optional<int> days;  // none: the birthday text itself
        const char* birthday;
        std::string expected;
    };
    // Builds the expected text from the loaded language table, so the cases pin the choice of text
    // and its number but not the wording. The table must be loaded first, which is why `texts` is
    // created above.
    auto with = [](const char* a_szKey, int a_n) {
        std::string text = Language::GetString(a_szKey);
        HString::ReplaceAll(text, "[n]", std::to_string(a_n));
        return text;
    };
    // The pairs sit on either side of a switch of unit: 29 days is still days and 30 is 1 month;
    // 1800 days is 60 months (1800 / 30), while 1801 days, about 4.9 years, shows 4 whole years.
    const Case cases[] = {
        {"29 days", 29, nullptr, with("baby_born_to_day", 29)},
        {"30 days", 30, nullptr, with("baby_born_to_month", 1)},
        {"1800 days", 1800, nullptr, with("baby_born_to_month", 60)},
        {"1801 days", 1801, nullptr, with("user_age_n", 4)},
        {"an unreadable birthday", std::nullopt, "someday", ""},
        {"an empty birthday", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra hour puts the birthday just past the whole day count, for example 29 days and
        // 1 hour ago, so no case rests on an exact multiple of 24 hours. Cases without a day count
        // pass their text through unchanged.
        const std::string birthday =
            c.days ? HString::ToDateTimeToA(now.AddDays(-*c.days).AddHours(-1)) : std::string(c.birthday);
        EXPECT_EQ(PopupChild::AgeText(birthday, now), c.expected);
    }
}

TEST(PopupChildTest, TheSelectionToastGivesAKoreanNameItsObjectParticle) {
    TextsWorld texts;
    const int before = Language::LANGUAGE_TYPE();
    // Read only to prove, at the end, that the key has a text; with an empty one the comparisons
    // in the loop would say nothing about the toast's tail.
    const std::string sel = Language::GetString("sel_baby");
    struct Case {
        const char* name;
        int language;
        std::string child;
        std::string expected;
    };
    // 준 ends in the consonant ㄴ and takes 을; 아 ends in a vowel and takes 를. The blank belongs to
    // the name part, so an empty name leaves the message alone with no leading space.
    const Case cases[] = {
        {"Korean, a final consonant", 0, "하준", "하준을 "},
        {"Korean, no final consonant", 0, "서아", "서아를 "},
        {"Korean, a Latin name", 0, "Ari", "Ari "},
        {"English", 1, "하준", "하준 "},
        {"an empty name: no particle, no blank", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before both the call and the expected text's lookup, since the two read the
        // current language.
        Language::SetLANGUAGE_TYPE(c.language);
        EXPECT_EQ(PopupChild::SelectionToast(c.child), c.expected + Language::GetString("sel_baby"));
    }
    // The language is static state, so it is put back for whatever runs next in the same process.
    Language::SetLANGUAGE_TYPE(before);
    EXPECT_FALSE(sel.empty());
}

// The phone edition signed in as "mira" on the main screen with children "Ari" (5, selected) and "Bo" (6).
struct DrawerWorld {
    // With `a_bChildren` false the child list stays empty, for tests that need no child or seed
    // one of their own.
    explicit DrawerWorld(bool a_bChildren = true) {
        // The account has to be seeded before the start for the app to come up signed in.
        world.SeedLogin(
            {.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
        EXPECT_TRUE(world.Start());
        // The wait also covers `ViewMain::current()`, which is dereferenced below.
        EXPECT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
        if (a_bChildren) {
            // The half day is a margin: 29.5 days still counts as 29 however many seconds pass
            // before the row is drawn.
            const DateTime now = HTime::Now();
            EXPECT_TRUE(world.SeedChild(
                {{"_id", "5"}, {"name", "Ari"}, {"birthday", HString::ToDateTimeToA(now.AddDays(-29.5))}}));
            EXPECT_TRUE(world.SeedChild({{"_id", "6"}, {"name", "Bo"}, {"birthday", "not a date"}}));
            AppData::current().DataCache.SetSelBabyID(5);
            ViewMain::current()->UpdateView();
        }
        // The stub stands in for the profile screen and keeps the parameters it was opened with,
        // which the edit and add test reads back.
        world.stubs().Add(nav(), "ViewAddBaby");
        world.StepFrames(5);
        // Starts from an empty popup stack, so a later popup count of 0 means that the drawer
        // itself has left.
        nav().PopPopupAll(true);
        world.StepFrames(2);
    }
    Navigation& nav() { return *Navigation::current(); }

    // Pushes the drawer as the main screen does, recording every "cb" answer.
    PopupChild* Open(bool a_bWaitOpen = true) {
        answers = std::make_shared<std::vector<bool>>();
        // The callback holds its own reference to the vector, so a late answer still has somewhere
        // to go after another `Open` replaces `answers` or the world is torn down.
        auto record = answers;
        nav().PushPopup("PopupChild", HParams::Create().Set("cb", HRunnable::FuncT<bool>([record](bool a_b) {
                                                                record->push_back(a_b);
                                                            })),
                        false);
        // Open and bound are separate conditions: a row waiting for its photo exists but isn't
        // counted in `boundRows()`. With no children the count is met at once, 0 == 0. Tests that
        // look at the slide or at an unbound row pass false.
        if (a_bWaitOpen) {
            EXPECT_TRUE(world.StepUntil([] {
                PopupChild* p = PopupChild::current();
                return p && p->isOpen() && p->boundRows() == AppData::current().DataCache.BabyList().Count();
            }));
        }
        return PopupChild::current();
    }
    static std::vector<HScrollItem*> Rows(PopupChild& a_drawer) {
        std::vector<HScrollItem*> rows;
        HScrollRect* list = a_drawer.DicMarks["ScrollRect"]->object().GetComponent<HScrollRect>();
        for (const auto& item : list->ItemList())
            if (HScrollItem* row = item.Get()) rows.push_back(row);
        return rows;
    }
    // "none" marks a missing object or text component, which keeps it apart from a text that is
    // there but empty, as for an unreadable birthday.
    static std::string TextAt(HScrollItem& a_row, const char* a_szPath) {
        engine::Object* o = a_row.object().Find(a_szPath);
        engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "none";
    }
    // -2 means the row has no selector, so it can't pass for index 0 (not selected) or 1
    // (selected).
    static int ColourOf(HScrollItem& a_row) {
        HColorSelector* sel = a_row.object().GetComponent<HColorSelector>();
        return sel ? sel->SelectedIndex() : -2;
    }
    bool TapRow(HScrollItem& a_row) { return world.ui().Tap(a_row.object()); }
    // True means the tap was sent, not that the drawer acted on it; the slide-in test relies on a
    // sent tap being ignored.
    bool TapBackground() {
        PopupChild* p = PopupChild::current();
        engine::Button* bg = p ? p->Buttons["BtnBG"] : nullptr;
        if (!bg) return false;
        // The left sixth of the screen, beside the drawer.
        const auto& screen = world.engine().screen();
        // The tap goes by position rather than to the button object. On a screen 1200 wide, x is
        // 100, the middle of the left sixth (0 to 200).
        world.ui().TapAt({screen.width / 12.0f, screen.height / 2.0f});
        return true;
    }
    std::string Toast() {
        UIToast* toast = UIToast::current();
        return toast && toast->TextMessage ? toast->TextMessage->text() : "";
    }

    test::AppWorld world;
    std::shared_ptr<std::vector<bool>> answers;
};

TEST(PopupChildTest, TheDrawerListsTheChildrenAndMarksTheSelectedOne) {
    DrawerWorld w;
    PopupChild* drawer = w.Open();
    ASSERT_NE(drawer, nullptr);
    // The selection at opening, 5, is the value against which a close decides whether anything
    // changed.
    EXPECT_EQ(drawer->originSelBabyID(), 5);
    const std::vector<HScrollItem*> rows = DrawerWorld::Rows(*drawer);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(DrawerWorld::TextAt(*rows[0], "InnerArea/Texts/TextName"), "Ari");
    std::string days = Language::GetString("baby_born_to_day");
    HString::ReplaceAll(days, "[n]", "29");
    EXPECT_EQ(DrawerWorld::TextAt(*rows[0], "InnerArea/Texts/TextInfo"), days);
    EXPECT_EQ(DrawerWorld::TextAt(*rows[1], "InnerArea/Texts/TextName"), "Bo");
    EXPECT_EQ(DrawerWorld::TextAt(*rows[1], "InnerArea/Texts/TextInfo"), "") << "an unreadable birthday";
    EXPECT_EQ(DrawerWorld::ColourOf(*rows[0]), 1);
    EXPECT_EQ(DrawerWorld::ColourOf(*rows[1]), 0);
}

// The first row's texts are laid out before the photos answer, so that the frame the rows appear in finds
// their fonts loaded: in the very styles and with the very texts the first row then shows.
TEST(PopupChildTest, TheFirstRowsTextsAreLaidOutAheadInTheStylesTheRowShows) {
    DrawerWorld w;
    PopupChild* drawer = w.Open();
    ASSERT_NE(drawer, nullptr);
    const std::vector<HScrollItem*> rows = DrawerWorld::Rows(*drawer);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<engine::TextStyle>& measured = drawer->textsMeasuredAhead();
    // The order matters: index i here is compared with entry i of the measured styles, so the info
    // line comes before the name.
    const char* const paths[] = {"InnerArea/Texts/TextInfo", "InnerArea/Texts/TextName"};
    ASSERT_EQ(measured.size(), std::size(paths));
    for (size_t i = 0; i < std::size(paths); ++i) {
        SCOPED_TRACE(paths[i]);
        engine::Object* o = rows[0]->object().Find(paths[i]);
        const engine::Text* shown = o ? o->GetComponent<engine::Text>() : nullptr;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(measured[i].text, shown->text());
        EXPECT_EQ(measured[i].fontFamily, shown->font());
        EXPECT_EQ(measured[i].fontSize, static_cast<float>(shown->fontSize()));
        EXPECT_EQ(measured[i].bold, shown->fontStyle() == engine::Text::FontStyle::Bold);
        EXPECT_FALSE(measured[i].italic);
        EXPECT_EQ(measured[i].lineSpacing, shown->lineSpacing());
    }
    EXPECT_NE(measured[0].fontSize, measured[1].fontSize) << "two sizes, each a font set of its own";
}

TEST(PopupChildTest, TheOpenerLearnsWhetherTheSelectionChangedOnTheAnimatedClose) {
    struct Case {
        const char* name;
        std::vector<int> taps;  // row indexes tapped in order
        bool backKey;
        bool changed;
        int64_t selected;
    };
    // What counts is the selection at closing against the one at opening, not whether a row was
    // tapped: taps 1 then 0 go 5, 6, 5 and answer false.
    const Case cases[] = {
        {"another child, closed by the background", {1}, false, true, 6},
        {"another child and back to the first", {1, 0}, false, false, 5},
        {"nothing tapped, closed by the back key", {}, true, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case, so that selection, toast and answers start afresh.
        DrawerWorld w;
        PopupChild* drawer = w.Open();
        ASSERT_NE(drawer, nullptr);
        const std::vector<HScrollItem*> rows = DrawerWorld::Rows(*drawer);
        ASSERT_EQ(rows.size(), 2u);
        for (int tap : c.taps) {
            ASSERT_TRUE(w.TapRow(*rows[static_cast<size_t>(tap)]));
            ASSERT_TRUE(w.world.StepUntil([&] { return !w.Toast().empty(); }));
            EXPECT_EQ(DrawerWorld::ColourOf(*rows[static_cast<size_t>(tap)]), 1);
            // With two rows, `1 - tap` is the other one: tapping 1 must clear 0, and the reverse.
            EXPECT_EQ(DrawerWorld::ColourOf(*rows[static_cast<size_t>(1 - tap)]), 0);
        }
        EXPECT_TRUE(w.answers->empty()) << "the drawer stays open after a selection";
        EXPECT_NE(PopupChild::current(), nullptr);
        if (c.backKey)
            w.world.BackKey();
        else
            ASSERT_TRUE(w.TapBackground());
        ASSERT_TRUE(w.world.StepUntil([&] { return !w.answers->empty(); }));
        // Comparing the whole vector checks the value and also that exactly one answer came.
        EXPECT_EQ(*w.answers, std::vector<bool>{c.changed});
        EXPECT_EQ(AppData::current().DataCache.SelBabyID(), c.selected);
        EXPECT_EQ(w.nav().GetPopupCount(), 0) << "the answer comes once the drawer left the popup stack";
        EXPECT_TRUE(w.world.OnlyView("ViewMain"));
    }
}

TEST(PopupChildTest, EditAndAddOpenTheProfileAndCloseAtOnceWithoutAnAnswer) {
    {
        SCOPED_TRACE("edit");
        DrawerWorld w;
        PopupChild* drawer = w.Open();
        ASSERT_NE(drawer, nullptr);
        const std::vector<HScrollItem*> rows = DrawerWorld::Rows(*drawer);
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_TRUE(w.world.ui().Tap(*rows[1]->object().Find("InnerArea/Buttons/BtnModify")));
        // Waits for the stub's record as well as the view's name, because the next line
        // dereferences that record.
        ASSERT_TRUE(w.world.StepUntil(
            [&] { return w.world.TopView() == "ViewAddBaby" && w.world.stubs().Last("ViewAddBaby"); }));
        const HParams& bag = w.world.stubs().Last("ViewAddBaby")->bag();
        EXPECT_EQ(bag.GetString("Mode").value_or(""), "Modify");
        EXPECT_EQ(bag.GetInt("BabyID"), 6);
        EXPECT_FALSE(bag.ContainKey("Callback"));
        // Gives a late answer ten frames to turn up before its absence is checked.
        w.world.StepFrames(10);
        EXPECT_EQ(PopupChild::current(), nullptr);
        EXPECT_TRUE(w.answers->empty());
        EXPECT_EQ(AppData::current().DataCache.SelBabyID(), 5) << "editing selects nothing";
    }
    {
        SCOPED_TRACE("add without any child");
        DrawerWorld w(false);
        PopupChild* drawer = w.Open();
        ASSERT_NE(drawer, nullptr);
        EXPECT_TRUE(DrawerWorld::Rows(*drawer).empty());
        ASSERT_TRUE(w.world.ui().Tap(drawer->Buttons["BtnAddChild"]->object()));
        ASSERT_TRUE(w.world.StepUntil(
            [&] { return w.world.TopView() == "ViewAddBaby" && w.world.stubs().Last("ViewAddBaby"); }));
        const HParams& bag = w.world.stubs().Last("ViewAddBaby")->bag();
        EXPECT_EQ(bag.GetString("Mode").value_or(""), "Add");
        // The lookup is by exact type, so this proves that adding passes a function taking
        // `HParams`, where editing passes no callback.
        EXPECT_NE(bag.TryGet<HRunnable::FuncT<HParams>>("Callback"), nullptr);
        w.world.StepFrames(10);
        EXPECT_EQ(PopupChild::current(), nullptr);
        EXPECT_TRUE(w.answers->empty());
    }
}

TEST(PopupChildTest, PressesDuringTheSlideInAreIgnoredAndTheFullRateIsHeld) {
    DrawerWorld w;
    // Returns without waiting, since the slide would otherwise be over before the presses.
    PopupChild* drawer = w.Open(false);
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(w.world.StepUntil([&] { return drawer->isSliding(); }));
    EXPECT_FALSE(w.nav().UseFlexibleFrameRate);
    ASSERT_TRUE(w.TapBackground());
    w.world.BackKey();
    ASSERT_TRUE(w.world.StepUntil([&] { return drawer->isOpen(); }));
    EXPECT_NE(PopupChild::current(), nullptr) << "still open";
    EXPECT_TRUE(w.answers->empty());
    // Waited for rather than checked at once, as the flexible rate may come back some frames after
    // the drawer reports itself open.
    ASSERT_TRUE(w.world.StepUntil([&] { return w.nav().UseFlexibleFrameRate; }));
    // A close that is under way ignores a second one: one answer, one popup popped.
    ASSERT_TRUE(w.TapBackground());
    // Shows that the closing slide is still running, so the back key below really falls inside it.
    EXPECT_TRUE(drawer->isSliding());
    w.world.BackKey();
    ASSERT_TRUE(w.world.StepUntil([&] { return !w.answers->empty(); }));
    w.world.StepFrames(10);
    EXPECT_EQ(w.answers->size(), 1u);
    // The second press must not reach the main screen beneath either.
    EXPECT_TRUE(w.world.OnlyView("ViewMain"));
    EXPECT_TRUE(w.nav().UseFlexibleFrameRate);
}

TEST(PopupChildTest, ACallbackOfAnotherKindIsSkipped) {
    DrawerWorld w;
    // Pushed directly because `Open` would supply a proper callback; `answers` therefore stays
    // null in this test.
    w.nav().PushPopup("PopupChild", HParams::Create().SetString("cb", "not a function"), false);
    ASSERT_TRUE(w.world.StepUntil([] { return PopupChild::current() && PopupChild::current()->isOpen(); }));
    w.world.BackKey();
    ASSERT_TRUE(w.world.StepUntil([&] { return PopupChild::current() == nullptr; }));
    EXPECT_TRUE(w.world.OnlyView("ViewMain"));
}

}  // namespace

namespace {

TEST(PopupChildTest, APhotoThatArrivesAfterTheDrawerIsGoneChangesNothing) {
    DrawerWorld w(false);
    // Scripted before the child exists, so the first request already meets it. `hold` keeps the
    // reply back until `Release()`, and the 404 ends the load without a picture.
    w.world.server.loopback().Reply("/photo/ari.png", test::ScriptedReply{.status = 404, .hold = true});
    ASSERT_TRUE(w.world.SeedChild({{"_id", "5"},
                                   {"name", "Ari"},
                                   {"birthday", "2024-03-01 00:00:00"},
                                   {"url_baby_photo", w.world.server.loopback().Url("/photo/ari.png")}}));
    AppData::current().DataCache.SetSelBabyID(5);
    // Must not wait for bound rows: the single row can't be bound while its photo is held, so that
    // wait would never be met.
    PopupChild* drawer = w.Open(false);
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(w.world.StepUntil([&] { return drawer->isOpen(); }));
    // The photo's request goes out from a frame, so frames step until the server holds it.
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.server.loopback().HeldCount() >= 1; }));
    ASSERT_EQ(HResLoader::DownloadingCount(), 1u) << "the photo's download runs";
    const std::vector<HScrollItem*> rows = DrawerWorld::Rows(*drawer);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(DrawerWorld::TextAt(*rows[0], "InnerArea/Texts/TextName"), "")
        << "bound once the photo answers";
    EXPECT_EQ(drawer->boundRows(), 0);
    // The drawer goes (the add button), then the photo's answer comes.
    ASSERT_TRUE(w.world.ui().Tap(drawer->Buttons["BtnAddChild"]->object()));
    ASSERT_TRUE(w.world.StepUntil([&] { return PopupChild::current() == nullptr; }));
    // A load of the same address shares the photo's transfer: its answer is where a load the gone drawer had
    // left running would have answered too.
    bool answered = false;
    engine::Spawn(HResLoader::LoadSpriteAsync(w.world.server.loopback().Url("/photo/ari.png"), true),
                  std::function<void(engine::SpriteHandle)>([&](engine::SpriteHandle) { answered = true; }));
    // Still 1 after the second load, so the release below ends the very transfer that the drawer's
    // row was waiting for.
    ASSERT_EQ(HResLoader::DownloadingCount(), 1u) << "one transfer for both";
    w.world.server.loopback().Release();
    ASSERT_TRUE(w.world.StepUntil([&] { return answered; })) << "the answer came";
    EXPECT_EQ(w.world.TopView(), "ViewAddBaby");
    // Still the child set before opening: neither the add button nor the late photo touched the
    // selection.
    EXPECT_EQ(AppData::current().DataCache.SelBabyID(), 5);
    EXPECT_TRUE(w.answers->empty());
}

}  // namespace
