/*
 * Builds a ready-made scroll list for tests and records the events it raises with their order and
 * frame. A test makes a ListScene, changes the settings it cares about, hangs a ListEvents on
 * scrollRect and then calls Open, so that the recorder also hears what the list tells while it
 * starts. Items and Concat build the name sequences to compare with Names().
 */
#pragma once

#include <string>
#include <vector>

#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Mask.h"
#include "tests/support/framework/ScreenFixture.h"

namespace vesko::test::ui {

// A full-screen list (1080 x 1920) whose content hangs from the top, stacked by a vertical layout group and
// sized by a fitter, with a 100 high row template that has a "Picture" child, held by an inactive
// "TemporaryItems". The list object stays inactive until Open, so that a test can change its settings first,
// as a template has them before the list wakes.
struct ListScene {
    explicit ListScene(float a_fRowHeight = 100) {
        canvas = MakeCanvas("Canvas");
        RectTransform* view = MakeStretched(&canvas->object(), "List");
        list = &view->object();
        // Switched off before the components are added, so that they do not wake here but in Open,
        // once their settings are in place.
        list->SetActive(false);
        mask = list->AddComponent<Image>();
        list->AddComponent<vesko::engine::Mask>();
        // Stretched across the list and pinned to its top edge. The height starts at 0 because the
        // fitter sets it from the rows, and with the pivot at the top the content grows downwards.
        content = MakeRect(list, "Content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
        layout = content->object().AddComponent<VerticalLayoutGroup>();
        // The rows keep their own height, so a_fRowHeight counts: three rows of 100 make the
        // content 300 high, before spacing or padding.
        layout->SetChildControlHeight(false);
        layout->SetChildForceExpandHeight(false);
        fitter = content->object().AddComponent<ContentSizeFitter>();
        fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        scroll = list->AddComponent<vesko::ScrollRectFaster>();
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        RectTransform* holder = MakeRect(list, "TemporaryItems", {0, 0}, {0, 0});
        holder->object().SetActive(false);
        RectTransform* rowRect =
            MakeRect(&holder->object(), "Row", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, a_fRowHeight});
        rowRect->object().AddComponent<Image>();
        rowRect->object().AddComponent<vesko::HScrollItem>();
        MakeImage(&rowRect->object(), "Picture", {0, 0}, {80, 80});
        rowTemplate = &rowRect->object();
        scrollRect = list->AddComponent<vesko::HScrollRect>();
        scrollRect->ScrollItemObj.Reset(rowTemplate);
        scrollRect->TemporaryItems.Reset(holder);
    }
    void Open() { list->SetActive(true); }

    size_t RowCount() const { return scrollRect->ItemList().size(); }
    // Goes by the list's own order, which need not be the sibling order. a_index must be below
    // RowCount(), as nothing here checks it.
    vesko::HScrollItem* Row(size_t a_index) const { return scrollRect->ItemList()[a_index].Get(); }
    // The rows in the content's sibling order (display order from the top).
    std::vector<vesko::HScrollItem*> RowsOnScreen() const {
        std::vector<vesko::HScrollItem*> rows;
        // Children without an HScrollItem are passed over. Inactive rows are kept, since the
        // active flag is not looked at.
        for (size_t i = 0; i < content->object().childCount(); ++i)
            if (auto* row = content->object().GetChild(i)->GetComponent<vesko::HScrollItem>())
                rows.push_back(row);
        return rows;
    }

    Canvas* canvas = nullptr;
    Object* list = nullptr;
    Image* mask = nullptr;
    RectTransform* content = nullptr;
    VerticalLayoutGroup* layout = nullptr;
    ContentSizeFitter* fitter = nullptr;
    vesko::ScrollRectFaster* scroll = nullptr;
    Object* rowTemplate = nullptr;
    vesko::HScrollRect* scrollRect = nullptr;
};

// What the list told, in order, with the frame of each event.
struct ListEvents {
    struct Entry {
        std::string what;
        int64_t frame;
        vesko::HScrollItem* row = nullptr;
    };
    std::vector<Entry> entries;
    Engine* engine = nullptr;

    // The listeners hold this object's address, so it must stay in place and outlive the events of
    // a_list. The engine is taken once, so it must be running by now.
    explicit ListEvents(vesko::HScrollRect& a_list) : engine(Engine::current()) {
        auto flag = [](bool a_b) { return std::string(a_b ? "(1)" : "(0)"); };
        a_list.OnItemUpdateBegin.AddListener([this, flag](bool a_b) { Add("Begin" + flag(a_b)); });
        a_list.OnItemUpdate.AddListener([this](int a_n, vesko::HScrollItem* a_row, RectTransform*) {
            Add("Item" + std::to_string(a_n), a_row);
        });
        a_list.OnItemWillUpdate.AddListener([this, flag](bool a_b) { Add("Will" + flag(a_b)); });
        a_list.OnItemUpdating.AddListener([this, flag](bool a_b) { Add("Updating" + flag(a_b)); });
        a_list.OnItemUpdateEnd.AddListener([this, flag](bool a_b) { Add("End" + flag(a_b)); });
        a_list.OnScrollChanged.AddListener([this](Vec2) { Add("Scroll"); });
        a_list.OnScrollTop.AddListener([this] { Add("Top"); });
        a_list.OnScrollBottom.AddListener([this] { Add("Bottom"); });
    }
    void Add(std::string a_what, vesko::HScrollItem* a_row = nullptr) {
        entries.push_back({std::move(a_what), engine->frameCount(), a_row});
    }
    // A callback that records itself under the name.
    vesko::HRunnable::Func Callback(const std::string& a_strName) {
        return [this, a_strName] { Add(a_strName); };
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : entries) names.push_back(e.what);
        return names;
    }
    // Finds the first entry with exactly this name. The pointer goes stale with the next Add or
    // Clear, because it points into the vector.
    const Entry* Find(const std::string& a_what) const {
        for (const auto& e : entries)
            if (e.what == a_what) return &e;
        return nullptr;
    }
    int Count(const std::string& a_prefix) const {
        int n = 0;
        // A match at position 0 means that the name starts with the prefix, so "Item1" also counts
        // "Item10".
        for (const auto& e : entries) n += e.what.rfind(a_prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    void Clear() { entries.clear(); }
};

// "Item0", ..., "Item<n-1>" from a first index.
inline std::vector<std::string> Items(int a_nFrom, int a_nTo) {
    std::vector<std::string> v;
    // The end is left out: Items(2, 5) gives Item2, Item3 and Item4, and a range with a_nTo at or
    // below a_nFrom gives nothing.
    for (int i = a_nFrom; i < a_nTo; ++i) v.push_back("Item" + std::to_string(i));
    return v;
}

inline std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> a_parts) {
    std::vector<std::string> v;
    for (const auto& p : a_parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

}  // namespace vesko::test::ui
