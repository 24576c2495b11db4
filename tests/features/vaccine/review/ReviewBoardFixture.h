/*
 * Drives the review board in a bare engine world, without the whole application, and reads back
 * what it shows and asks for. The constructor sets up the data, the server's answers and the
 * navigation; Open then pushes the board, and NewCard, RowOf and RowOfId give a test single cards
 * or rows to work on. Settle must follow whatever starts a list request, because Ids and Rows read
 * state that the answer changes. The server's call log, read through Pages, shows what the board
 * asked for, whatever ended up on screen.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/vaccine/review/VaccineReviewCard.h"
#include "features/vaccine/review/ViewVaccineReview.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/app/core/server/ApiManagerFixture.h"
#include "tests/support/AppServerReviews.h"
#include "tests/support/StubScreens.h"
#include "tests/support/UiDriver.h"
#include "tests/support/framework/StorageFixtures.h"

namespace vesko::test {

// The packaged navigation and the board's template on the loopback server, the review calls answered by a
// ReviewFake that knows member 77's session, texts that show their placeholders (review_texts), the vaccines
// "1" and "2", and stand-ins for the screens the board opens.
class ReviewBoardFixture : public ApiManagerFixture {
protected:
    static constexpr const char* kDetail = "ViewVaccineReviewDetail";
    static constexpr const char* kEditor = "ViewVaccineInputReview";
    static constexpr const char* kMine = "ViewVaccineMyReview";
    static constexpr const char* kFilter = "PopupVaccineReviewFilter";

    // The vaccine table and the fake's session are in place before the navigation exists, so a
    // board pushed later finds both. The stubs come last because they are added to the navigation
    // itself, after it has had one frame.
    ReviewBoardFixture() : ui(world.engine.te()) {
        ui.SetScreenSize(1080, 1920);
        engine::InstallPackagedSpriteLoader(world.engine.te().engine());
        AppData::current().Data.Set(
            "VACCINE",
            HKeyValueData::FromJsonString(R"({"COVID_VACCINE":[{"ID":"1","NAME_KO":"V1","NAME_EN":"V1"},)"
                                          R"({"ID":"2","NAME_KO":"V2","NAME_EN":"V2"}]})"));
        fake.Install(server);
        fake.AddSession(kUserID, kSessionKey, kUserNo);
        nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepFrame();
        for (const char* name : {kDetail, kEditor, kMine, kFilter}) stubs.Add(*nav, name);
    }
    // The body runs while the members and the base's world are still alive. The server is released
    // before the workers are drained, and the navigation goes only after that, so no worker is
    // still busy while the views are being destroyed. The last frame lets the engine deal with the
    // destruction before the world itself goes.
    ~ReviewBoardFixture() override {
        server.loopback().Release();
        world.engine.DrainWorkers();
        if (Navigation* n = Navigation::current()) engine::Object::Destroy(&n->object());
        world.engine.StepFrame();
    }

    // Pushes the board and lets both first requests come back.
    ViewVaccineReview* Open() {
        // Null comes back only when no board exists after one frame. A header that never arrives
        // is recorded as a failure, but the view is still returned, so the test carries on.
        nav->PushView("ViewVaccineReview");
        world.engine.StepFrame();
        ViewVaccineReview* view = ViewVaccineReview::current();
        if (!view) {
            ADD_FAILURE() << "no board";
            return nullptr;
        }
        if (!world.StepUntil([&] { return HeaderInList(view); }))
            ADD_FAILURE() << "the header never joined the list";
        Settle(view);
        return view;
    }
    // Until no list request runs.
    void Settle(ViewVaccineReview* a_view) {
        // This watches the flag only and can't tell whether a new request has begun. After a tap
        // that should reload, wait for Pages to grow first, or the wait may end on the old state.
        if (!world.StepUntil([&] { return !a_view->m_bRequestingList; }))
            ADD_FAILURE() << "the list never settled";
        ui.StepFrames(2);
    }
    // The header counts as joined once it is the first child of an object named "Content"; having
    // a parent is not enough.
    static bool HeaderInList(ViewVaccineReview* a_view) {
        HDicMark* header = a_view->DicMarks["Header"];
        HScrollRect* list = a_view->m_scrollRect.Get();
        return header && list && header->object().parent() &&
               header->object().parent()->name() == "Content" && header->object().GetSiblingIndex() == 0;
    }
    // One "page options" text per list call in the order logged, such as `0 {"vaccines":"1"}`,
    // with "?" for a field that was not sent.
    std::vector<std::string> Pages() const {
        std::vector<std::string> pages;
        for (const ApiCall& call : server.Calls("GetVaccineReviewList_V2"))
            pages.push_back(call.Field("page").value_or("?") + " " + call.Field("options").value_or("?"));
        return pages;
    }
    static std::vector<HScrollItem*> Rows(ViewVaccineReview* a_view) {
        std::vector<HScrollItem*> rows;
        // Rows already destroyed leave an empty reference and are skipped, so the result can be
        // shorter than m_ltListItems.
        for (const auto& ref : a_view->m_ltListItems)
            if (HScrollItem* row = ref.Get()) rows.push_back(row);
        return rows;
    }
    // The `_id` of every row of the list, in order.
    static std::vector<std::string> Ids(ViewVaccineReview* a_view) {
        std::vector<std::string> ids;
        for (int i = 0; i < a_view->m_ltReview.Count(); ++i)
            ids.push_back(review::IdOf(*a_view->m_ltReview[i]));
        return ids;
    }
    static std::string TextOf(HDicObject& a_card, const char* a_szName) {
        engine::Text* t = a_card.Texts[a_szName];
        return t ? t->text() : "<none>";
    }
    static engine::Object* Marked(HDicObject& a_view, const char* a_szName) {
        HDicMark* mark = a_view.DicMarks[a_szName];
        return mark ? &mark->object() : nullptr;
    }
    // Takes the result of Marked directly, null included. It looks at the object's own flag, so an
    // active object under a hidden parent still counts as shown.
    static bool Shown(engine::Object* a_obj) { return a_obj && a_obj->activeSelf(); }

    // A fresh card from the board's list row template, or from its best page template.
    HDicMark* NewCard(ViewVaccineReview* a_view, bool a_bBest) {
        engine::Object* source =
            a_bBest ? a_view->m_pageView->PageItemObj.Get() : a_view->m_scrollRect->ScrollItemObj.Get();
        // The copy hangs beside the ad banner and is not entered in the board's lists, so Rows and
        // RowOfId don't see it.
        engine::Object* parent = Marked(*a_view, "AdBannerAreaT12")->parent();
        engine::Object* card = engine::Object::Instantiate(*source, parent);
        card->SetActive(true);
        world.engine.StepFrame();
        HDicMark* mark = card->GetComponent<HDicMark>();
        if (mark) mark->InitDicObject();
        return mark;
    }
    static review::RowPtr RowOf(const std::string& a_strJson) {
        return HKeyValueData::FromJsonString(a_strJson).ToKeyValueDataNode();
    }
    // The list row of the review.
    static HScrollItem* RowOfId(ViewVaccineReview* a_view, const std::string& a_strID) {
        // A find, since indexing the map would add an empty entry for an unknown id and change the
        // board under test.
        auto it = a_view->m_dicListItems.find(a_strID);
        return it == a_view->m_dicListItems.end() ? nullptr : it->second.Get();
    }

    UiDriver ui;
    ReviewFake fake;
    StubScreens stubs;
    Navigation* nav = nullptr;
    // Members are built before the constructor's body runs, so these texts already apply when the
    // navigation is instantiated there.
    ScopedFixtureTexts texts{FixtureFolder("review_texts")};
};

}  // namespace vesko::test
