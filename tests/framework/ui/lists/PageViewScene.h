#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/core/dispatch/HGameObject.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HPageViewItem.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "tests/support/framework/ScreenFixture.h"

namespace vesko::test::ui {

// A 1000 x 600 page view in the middle of the screen (x 40 to 1040, y 660 to 1260) over a horizontal,
// elastic scroll view, with a page template "Page" (an image) under an inactive "TemporaryItems". The page
// view stays inactive until Open, so that a test can change its settings first.
struct PageViewScene {
    static constexpr float kWidth = 1000;
    static constexpr Vec2 kCentre{540, 960};

    PageViewScene() {
        canvas = MakeCanvas("Canvas");
        RectTransform* rt = MakeRect(&canvas->object(), "PageView", {0, 0}, {kWidth, 600});
        root = &rt->object();
        root->SetActive(false);
        view = root->AddComponent<vesko::HPageView>();
        RectTransform* scrollRect = MakeStretched(root, "Scroll");
        scrollRect->object().AddComponent<Image>();
        content = MakeRect(&scrollRect->object(), "Content", {0, 0}, {100, 100});
        scroll = scrollRect->object().AddComponent<vesko::ScrollRectFaster>();
        scroll->SetContent(content);
        scroll->SetVertical(false);
        RectTransform* holder = MakeRect(root, "TemporaryItems", {0, 0}, {0, 0});
        holder->object().SetActive(false);
        RectTransform* page = MakeStretched(&holder->object(), "Page");
        page->object().AddComponent<Image>();
        view->PageItemObj.Reset(&page->object());
        view->TemporaryItems.Reset(holder);
        view->OnItemUpdate.AddListener([this](int a_n, vesko::HGameObject* a_page, vesko::HPageView*) {
            filled.push_back(a_n);
            pageObjects.push_back(a_page);
            pageOf[a_n] = a_page;
        });
        view->cbPageChanged = [this](int a_n) { changes.push_back(a_n); };
    }
    // Starts the page view and lets its start steps run.
    void Open(ScreenWorld& a_w) {
        root->SetActive(true);
        a_w.StepFrames(3);
    }

    std::vector<std::string> SlotNames() const {
        std::vector<std::string> names;
        for (size_t i = 0; i < content->object().childCount(); ++i)
            names.push_back(content->object().GetChild(i)->name());
        return names;
    }
    // The page object whose slot is in the middle of the view.
    vesko::HGameObject* CentrePage() const {
        for (size_t i = 0; i < content->object().childCount(); ++i) {
            Object* slot = content->object().GetChild(i);
            if (slot->activeSelf() && slot->localPosition().x == 0 && slot->childCount() > 0)
                return slot->GetChild(0)->GetComponent<vesko::HGameObject>();
        }
        return nullptr;
    }

    Canvas* canvas = nullptr;
    Object* root = nullptr;
    vesko::HPageView* view = nullptr;
    RectTransform* content = nullptr;
    vesko::ScrollRectFaster* scroll = nullptr;
    std::vector<int> filled;
    std::vector<vesko::HGameObject*> pageObjects;
    // The page object each page was last filled with.
    std::map<int, vesko::HGameObject*> pageOf;
    std::vector<int> changes;
};

}  // namespace vesko::test::ui
