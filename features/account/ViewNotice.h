#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppData;
class HScrollItem;
class HScrollRect;
namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

// The notices and the pending reminders in three tabs over one list: the server's notices (tab 0, cached
// five minutes per language in the user's data cache), the reminders with sound (tab 1, md_alarm type 0)
// and the notifications (tab 2, type 1). A notice opens its message view or its link in the browser and
// marks notices as read; a reminder can be deleted, which cancels it. Params: "InitTab" (the first tab).
class ViewNotice : public ScreenScript<HView> {
public:
    static constexpr int kTabCount = 3;
    static constexpr double kNoticeCacheMinutes = 5;
    static constexpr double kReminderHoldSeconds = 10;
    static constexpr const char* kCachePrefix = "NoticeViewCache_";

    AppData* m_appData = nullptr;
    // The cache tree: lists "1" (notices), "2" and "3" (reminders of type 0 and 1).
    HKeyValueData m_dataList;
    int m_nTabIndex = -1;
    std::vector<engine::Ref<engine::Button>> m_btnTab;
    engine::Ref<HScrollRect> m_scrollRect;
    engine::Ref<engine::Text> m_textComment;

    void OnInit() override;
    bool OnBtnEscape() override;
    void OnDestroy() override;
    void OnBtnBack();
    void OnBtnTab(int a_nTabIndex);
    // The cache tree's name for the current language.
    static std::string CacheName();

private:
    // The list of a tab as the binder reads it: taken once per rebuild, so that its expiry cannot empty it
    // while its rows are bound.
    HKeyValueDataNode::Ptr TabList(int a_nTabIndex);
    void ShowSubTitle();
    void RequestNotices();
    static void OnNoticeReply(engine::Ref<ViewNotice> a_self, HKeyValueDataNode::Ptr a_list,
                              const std::string& a_strReply);
    engine::Task<void> LoadRemindersAsync(int a_nTabIndex);
    engine::Task<void> DeleteReminderAsync(int a_nTabIndex, int a_nAlarmID);
    void Rebuild(int a_nTabIndex);
    // The list could not be loaded: the offline sentence over it.
    void ShowListFailed();
    void BindRow(int a_nIndex, HScrollItem* a_item);
    void BindNotice(HScrollItem& a_item, const HKeyValueDataNode::Ptr& a_row);
    void BindReminder(HScrollItem& a_item, const HKeyValueDataNode::Ptr& a_row);
    void OnTapNotice(const HKeyValueDataNode::Ptr& a_row);
    void OnTapReminder(const HKeyValueDataNode::Ptr& a_row);

    // Stores the read mark of the rows bound since the last store.
    void StoreReadMark();

    HKeyValueDataNode::Ptr m_dataListCur;
    // The _id of the last notice row bound, until it is stored: one settings write per list update
    // instead of one per row, with the same value in the end.
    std::optional<int> m_nReadNoticeID;
};

}  // namespace vesko
