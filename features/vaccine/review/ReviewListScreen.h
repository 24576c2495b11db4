#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "features/vaccine/review/VaccineReviewData.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HDicObject;
class HScrollItem;
class HScrollRect;

// What the board and the user's own reviews share: the paged list of review cards asked for with a text of
// options (other options start the list again, a page it already holds is not asked for twice), one request
// at a time, and the views they open whose bag they read on close.
class ReviewListScreen : public ScreenScript<HView> {
public:
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }

    virtual void OnBtnBack() = 0;
    void OnBtnMore() { RequestList(m_nPageIndex + 1); }
    void RequestList(int a_nPageIndex);
    void RefreshList();

    int m_nPageIndex = -1;
    std::string m_strLastRequestOptions;
    bool m_bRequestingList = false;
    HKeyValueData m_ltReview;
    std::map<std::string, engine::Ref<HScrollItem>> m_dicListItems;
    std::vector<engine::Ref<HScrollItem>> m_ltListItems;
    HKeyValueData m_vaccineDataByID;
    engine::Ref<HScrollRect> m_scrollRect;

protected:
    // The rows of one page reply and whether the "more" button shows under them.
    struct Page {
        std::vector<review::RowPtr> rows;
        bool more = false;
    };

    ReviewListScreen() = default;
    ReviewListScreen(const ReviewListScreen& a_other) : ScreenScript(a_other) {}

    // The options of the next request, compared with the last one's.
    virtual std::string ListOptions() const = 0;
    virtual void OnListReply(int a_nPageIndex, const std::string& a_strReply) = 0;
    virtual void OnLike(const review::RowPtr& a_row, HDicObject& a_card) = 0;
    // A card of the list asks for its detail.
    virtual void OpenListDetail(const review::RowPtr& a_row) = 0;

    // Finds the list (named for a_szWho in the log when it is missing) and the vaccines the cards name.
    void FindList(const char* a_szWho);
    void ResetList();
    void AddListRow(const review::RowPtr& a_row);
    void FillRow(HScrollItem& a_item, const review::RowPtr& a_row);
    void ShowMoreButton(bool a_bShow);
    // The list's empty or offline sentence once a page reply is in (a_bLoaded: it could be read), hidden
    // while the list holds reviews.
    void ShowListState(bool a_bLoaded);
    // Opens the detail of a_row; null where no view could be pushed.
    HView* PushDetail(const review::RowPtr& a_row);
    HView* PushEditor();

    // The rows of a successful page reply; nothing for a failed one.
    static std::optional<Page> ReadPage(const std::string& a_strReply);
    // Reads a flag the closed view left on its bag.
    static bool Flag(const HView& a_view, const char* a_szKey);
};

}  // namespace vesko
