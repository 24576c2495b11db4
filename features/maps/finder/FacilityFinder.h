#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HScrollItem;
class HScrollRect;
class ScrollRectFaster;
namespace engine {
class Button;
}  // namespace engine

// The list frame every facility finder shares: optional tabs with a filter each, a sort, 50-row pages kept
// per (tab, filter, sort) in list-cache nodes (PageCur, ListEnd, ListEndPage, Lat, Lon), the loading
// indicator, the scroll-to-top button, the pickers and the map and share buttons. A finder says what
// differs through the hooks below: how many tab buttons, how its cache is keyed, what a request sends and
// to which function, how a row is bound and what a tap opens.
class FacilityFinder : public ScreenScript<HView> {
public:
    using ReplyCallback = std::function<void(std::string)>;
    using RowPtr = HKeyValueDataNode::Ptr;

    static constexpr int kPageRows = 50;
    static constexpr int kRowsPerFrame = 10;
    static constexpr float kLoadingCloseSeconds = 10.0f;
    // The scroll-to-top button shows once this many viewport heights lie above the view.
    static constexpr float kScrollToTopViewports = 1.2f;
    // The setting holding the information-sharing form's address.
    static constexpr const char* kShareFormSetting = "URL_INFO_SHARE_FORM";
    // A cache node's count of server pages appended so far: the next page to ask the server for.
    static constexpr const char* kPagesLoaded = "PagesLoaded";

    std::vector<engine::Ref<engine::Button>> m_btnTab;
    int m_nTabIndex = -1;
    int m_nSelTabSubIndex = 0;
    std::string m_strSelCode = "ALL";
    int m_nSelSortIndex = 0;
    HKeyValueData m_dataList;
    RowPtr m_dataListCur;
    RowPtr m_dataListLast;
    bool m_bRequestingList = false;
    engine::Ref<HScrollRect> m_scrollRect;
    engine::Ref<engine::Button> m_btnScrollToTop;
    // The pickers' captions, in the current language (from the string tables when the screen starts).
    std::vector<std::string> m_arrSortItems;
    std::vector<std::string> m_arrDeptItems;
    std::vector<std::string> m_arrDeptItemsCode{"ALL", "D001", "D002", "D013", "D022"};
    std::vector<std::string> m_arrSelItems;
    std::vector<std::string> m_arrSelItemsCode{"ALL", "Col", "Drive"};
    PopupPicker::ItemList m_ltSortItems;
    PopupPicker::ItemList m_ltDeptItems;
    PopupPicker::ItemList m_ltSelItems;

    void OnInit() override;
    bool OnBtnEscape() override;
    void OnBtnBack();
    void OnInitView();
    void UpdateView();
    void OnBtnTab(int a_nTabIndex);
    void OnRequestItems(bool a_bRequestNextPage);
    void OnUpdateList();
    void OnBtnSelectSort();
    void OnBtnSelectDept();
    void OnBtnSelectSel();
    void OnBtnShowMap();
    void OnBtnShareInfo();
    void OnBtnScrollToTop();
    // The list reached its bottom: the next page, unless one is on its way.
    void OnScrollBottom();
    // The list's update ended: the busy flag and the loading indicator go on the next frame.
    void OnListUpdateEnd();

    // The scroll-to-top rule of a scrolled page (the list, or a detail's page): with content taller than the
    // viewport, the button shows once more than kScrollToTopViewports viewports lie above the view and hides
    // when they no longer do; otherwise it keeps its state.
    static void FollowScrollToTop(ScrollRectFaster* a_scroll, engine::Button* a_top, float a_fVertical);

    // The cache node of the combination; created empty when first read.
    virtual RowPtr CacheNode(int a_nTab, int a_nFilter, int a_nSort);

protected:
    FacilityFinder() = default;
    FacilityFinder(const FacilityFinder& a_other) : ScreenScript<HView>(a_other) {}

    // --- What a finder sets ---
    // Tab buttons BtnTab01 .. BtnTabNN; 0 for a finder of one list.
    virtual int TabCount() const = 0;
    // The tab the screen opens on.
    virtual int InitialTab() { return 0; }
    // The options text of the current node's request; none sends nothing and shows the list empty.
    virtual std::optional<std::string> RequestOptions() = 0;
    virtual void SendQuery(double a_dLat, double a_dLng, int a_nPage, std::string a_strOptions,
                           ReplyCallback a_cb) = 0;
    // Fills a row (texts, marks, height) from its data.
    virtual void BindRow(HScrollItem& a_item, const RowPtr& a_row) = 0;
    // A tap on a row while no page is on its way.
    virtual void OnTapRow(HScrollItem& a_item, const RowPtr& a_row) = 0;
    // The map screen the map button replaces and opens (none: the button opens nothing), and what it is
    // opened with.
    virtual const char* MapViewName() const = 0;
    virtual HParams MapParams() { return {}; }
    // Runs once the frame is set up, before the first tab opens.
    virtual void OnFrameInit() {}

    // The row's two text lines and its distance text.
    static void SetRowTexts(HScrollItem& a_item, const std::string& a_strName,
                            const std::string& a_strAddress, const std::string& a_strDistance);
    static void SetMarkActive(HScrollItem& a_item, const char* a_szMark, bool a_bActive);

    static int PagesLoaded(HKeyValueDataNode& a_node);

private:
    // The 50-row step a request was made for, and the server page it asked for.
    struct PageAsked {
        int shown = 0;
        int server = 0;
    };
    void HookList();
    void BindRowAt(int a_nIndex, HScrollItem* a_item);
    void OnReply(RowPtr a_node, PageAsked a_page, double a_dLat, double a_dLng, std::string a_strReply);
    void OnReplyTree(RowPtr a_node, PageAsked a_page, double a_dLat, double a_dLng, HKeyValueData a_reply);
    void FailPage();
    void OnScrollChanged(float a_fVertical);
    void ShowLoading();
    void HideLoading();
    void SetFilterButtons();
    void SetCaption(const char* a_szText, const std::vector<std::string>& a_labels, int a_nIndex);
    using PickerDone = std::function<void(const PopupPicker::PopupPickerItem&)>;
    void OpenPicker(PopupPicker::ItemList& a_items, const std::vector<std::string>& a_labels,
                    const std::vector<std::string>* a_codes, int a_nSelected, PickerDone a_done);
};

}  // namespace vesko
