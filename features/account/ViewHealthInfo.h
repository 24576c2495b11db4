#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class AppData;
class HScrollItem;
class HScrollRect;
namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

// The health articles of the server's board in four tabs over one list, split by each article's "type_v4".
// Every opening with a network asks for the whole board again; the articles stay for the process, so an
// offline opening shows those of the last online one. A row opens its page in the web view with the ad
// banner and counts a view on the server.
class ViewHealthInfo : public ScreenScript<HView> {
public:
    static constexpr int kTabCount = 4;

    // Shared by every instance: lists "1" to "4" (and any other type) of the last online opening; none until
    // the first one.
    static inline std::optional<HKeyValueData> m_dataList;

    AppData* m_appData = nullptr;
    int m_nTabIndex = -1;
    std::vector<engine::Ref<engine::Button>> m_btnTab;
    engine::Ref<HScrollRect> m_scrollRect;
    engine::Ref<engine::Text> m_textComment;
    // Whether this screen has logged the tab's event.
    std::array<bool, kTabCount> m_bTabLog{};

    void OnInit() override;
    bool OnBtnEscape() override { return true; }
    void OnDestroy() override;
    void OnBtnBack();
    void OnBtnTab(int a_nTabIndex);
    // The server's reply for the tree made for this opening.
    void OnBoardReply(HKeyValueData a_tree, const std::string& a_strReply);
    // The process starts without articles.
    static void ResetForTests() { m_dataList.reset(); }

private:
    void BindRow(int a_nIndex, HScrollItem* a_item);
    void OnTapRow(const HKeyValueDataNode::Ptr& a_row);

    // Stores the read marks of the rows bound since the last store.
    void StoreReadMarks();

    HKeyValueDataNode::Ptr m_dataListCur;
    // Per tab, the _id of the last row bound until it is stored: one settings write per list update instead
    // of one per row, with the same values in the end.
    std::array<std::optional<int>, kTabCount> m_nReadItemID{};
};

}  // namespace vesko
