/*
 * Shows one scroll list whose rows come from the server or from the reminder database, depending
 * on the tab. OnBtnTab either shows rows already held in m_dataList or starts a load; each load
 * refills its own list node and calls Rebuild only if its tab is still the selected one. Rebuild
 * fixes the node in m_dataListCur, from which BindRow fills the row items. Replies and database
 * reads end later, so they check first whether the screen is still there. Deleting a reminder ends
 * in the same load path.
 */
#include "features/account/ViewNotice.h"

#include <limits>
#include <memory>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/server/ApiManager.h"
#include "app/device/native/NativeManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/account/SupportList.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/StockWebScreen.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using engine::Object;
using engine::Ref;

namespace {

// These three arrays are indexed by tab number and must keep the same order: tab 1 is
// "BtnTempAlarm", "msg_sub_title_fever_alarm" and "A_TemperatureAlarm".
constexpr const char* kTabButtons[ViewNotice::kTabCount] = {"BtnNotice", "BtnTempAlarm", "BtnNormalAlarm"};
constexpr const char* kSubTitles[ViewNotice::kTabCount] = {
    "msg_sub_title_notice", "msg_sub_title_fever_alarm", "msg_sub_title_alarm"};
constexpr const char* kEvents[ViewNotice::kTabCount] = {"A_Notice", "A_TemperatureAlarm", "A_GeneralAlarm"};

// List names count from 1 while tabs count from 0, so tab 0 has list "1" and tab 2 has list "3".
std::string ListKey(int a_nTabIndex) { return std::to_string(a_nTabIndex + 1); }

const std::string& Member(const HKeyValueDataNode& a_row, const char* a_szKey) {
    // One static empty string lets an absent member be returned by reference, so callers need no
    // null check.
    static const std::string empty;
    const HKeyValueDataNode* member = a_row.FindChild(a_szKey);
    return member ? member->Value() : empty;
}

// The reader keeps an empty array as an empty node of either kind.
bool IsArray(const HKeyValueDataNode* a_node) {
    return a_node &&
           (a_node->Type() == HKeyValueNodeType::Array || (a_node->Count() == 0 && a_node->Value().empty()));
}

void ReplaceRows(HKeyValueDataNode& a_list, HKeyValueDataNode& a_rows) {
    // The two nodes must be different: clearing the target first would also empty the source.
    a_list.Clear();
    for (int i = 0; i < a_rows.Count(); ++i)
        if (HKeyValueDataNode::Ptr row = a_rows[i]) a_list.AddChild(row);
}

// The sub-title with the selected child's name; without a child its first line is dropped.
std::string SubTitle(AppData* a_model, std::string a_strText) {
    static constexpr std::string_view kName = "[name]";
    if (a_strText.find(kName) == std::string::npos) return a_strText;
    HKeyValueDataNode::Ptr child;
    if (a_model && a_model->DataCache.BabyList().Count() > 0) child = a_model->DataCache.SelBabyData();
    if (!child) {
        // "For [name]\nToday" becomes "Today"; a text without a line break becomes empty.
        const size_t lineEnd = a_strText.find('\n');
        return lineEnd == std::string::npos ? std::string() : a_strText.substr(lineEnd + 1);
    }
    const std::string& name = Member(*child, "name");
    // The search goes on behind the inserted name. Starting again at the same place would never
    // end for a child whose name itself contains "[name]".
    for (size_t at = a_strText.find(kName); at != std::string::npos;
         at = a_strText.find(kName, at + name.size()))
        a_strText.replace(at, kName.size(), name);
    return a_strText;
}

// The live reminders of the type that are still ahead, both values bound in their stored form (the type
// column's affinity reads the number back).
DBFever::Where ReminderCondition(int a_nType) {
    // Both values fill the question marks in order, the date first and the type second, so a
    // change to the condition must keep the list in step.
    return DBFever::Where("date >= ? and type = ? and is_delete = 0",
                          {DBFever::StoredText(HString::ToDateTimeToA(HTime::Now())),
                           DBFever::StoredText(std::to_string(a_nType))});
}

}  // namespace

std::string ViewNotice::CacheName() { return kCachePrefix + Language::LANGUAGE_PREFIX(); }

void ViewNotice::OnInit() {
    TakeBag();
    InitDicObject();
    m_appData = &AppData::current();
    // A missing parameter and a number outside 0 to 2 both lead to tab 0; 3, for example, is
    // already too high.
    int initTab = Params.ContainKey("InitTab") ? Params.GetInt("InitTab") : 0;
    // A tab number from a link that names no tab opens the first one.
    if (initTab < 0 || initTab >= kTabCount) initTab = 0;
    m_btnTab.clear();
    for (int i = 0; i < kTabCount; ++i) {
        // An entry is added even if the button is missing, so that the position in m_btnTab stays
        // equal to the tab number.
        m_btnTab.emplace_back(Buttons[kTabButtons[i]]);
        if (engine::Button* button = Buttons[kTabButtons[i]]) {
            Ref<ViewNotice> self(this);
            button->onClick().AddListener([self, i] {
                if (ViewNotice* s = self.Get()) s->OnBtnTab(i);
            });
        }
    }
    popup_script::Wire(*this, "BtnBack", &ViewNotice::OnBtnBack);
    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<HScrollRect>());
    if (HDicMark* mark = DicMarks["TextComment"])
        m_textComment.Reset(mark->object().GetComponent<engine::Text>());

    m_dataList = m_appData->DataCache[CacheName()];
    // Both reminder lists start empty, so their first tap reads the database again. List "1" is
    // not cleared, so notices that have not expired can be shown without a request.
    m_dataList[ListKey(1)].Clear();
    m_dataList[ListKey(2)].Clear();

    support_list::WireList(*this, m_scrollRect.Get(), &ViewNotice::StoreReadMark, &ViewNotice::BindRow,
                           "ViewNotice");
    // The message is set before the tab is opened because OnBtnTab, when offline, returns without
    // touching the list. The tab button, sub-title and log event are still handled there.
    if (!HUtil::IsConnectedInternet()) ShowListFailed();
    OnBtnTab(initTab);
}

void ViewNotice::OnBtnTab(int a_nTabIndex) {
    if (a_nTabIndex < 0 || a_nTabIndex >= kTabCount) return;
    m_nTabIndex = a_nTabIndex;
    support_list::SelectTabButton(m_btnTab, m_nTabIndex);
    ShowSubTitle();
    FirebaseManager::LogEvent(kEvents[m_nTabIndex]);
    if (!HUtil::IsConnectedInternet()) return;
    support_list::ShowLoading();
    // The index read empties a list whose expiry has passed.
    if (m_dataList[ListKey(m_nTabIndex)].Count() > 0) {
        // Rows already held are shown at once. An empty list never gets here, so a tab with
        // nothing to show is loaded again on each tap.
        Rebuild(m_nTabIndex);
        return;
    }
    if (m_nTabIndex == 0) {
        RequestNotices();
        return;
    }
    engine::Spawn(LoadRemindersAsync(m_nTabIndex));
}

void ViewNotice::ShowSubTitle() {
    if (engine::Text* text = m_textComment.Get())
        text->SetText(SubTitle(m_appData, Language::GetString(kSubTitles[m_nTabIndex])));
}

HKeyValueDataNode::Ptr ViewNotice::TabList(int a_nTabIndex) {
    return m_dataList.GetChild(ListKey(a_nTabIndex));
}

void ViewNotice::RequestNotices() {
    Ref<ViewNotice> self(this);
    // The node is taken when the request starts, so the reply fills the list it was asked for,
    // whatever the screen shows by then.
    HKeyValueDataNode::Ptr list = TabList(0);
    ApiManager::current().GetNoticeList(
        [self, list](std::string a_strReply) { OnNoticeReply(self, list, a_strReply); });
}

void ViewNotice::OnNoticeReply(Ref<ViewNotice> a_self, HKeyValueDataNode::Ptr a_list,
                               const std::string& a_strReply) {
    // The failure is shown only where it belongs: if the user has moved to tab 1 in the meantime,
    // a failed notice request must not put its message over the reminders.
    const auto failed = [&a_self, &a_list] {
        ViewNotice* self = a_self.Get();
        if (self && self->m_nTabIndex == 0 && self->TabList(0) == a_list) self->ShowListFailed();
    };
    if (a_strReply.empty()) {
        failed();
        return;
    }
    HKeyValueData reply =
        HKeyValueData::FromJsonString(HString::ParsingXml(a_strReply, "response", 0, -1, "").ToString());
    const HKeyValueDataNode* rc = reply.FindChild("rc");
    HKeyValueDataNode* rows = reply.FindChild("notice_list");
    // An rc of 1 with an empty notice_list is a success: the cache is emptied and the list is
    // rebuilt with no rows.
    if (!rc || rc->ValueInt() != 1 || !IsArray(rows)) {
        failed();
        return;
    }
    // The cache takes the notices even when the screen has gone or shows another tab.
    ReplaceRows(*a_list, *rows);
    // Notices received at 10:00 serve until 10:05; after that a tap on the tab asks the server
    // again.
    a_list->SetExpireTime(HTime::Now().AddMinutes(kNoticeCacheMinutes));
    ViewNotice* self = a_self.Get();
    if (self && self->m_nTabIndex == 0 && self->TabList(0) == a_list) self->Rebuild(0);
}

engine::Task<void> ViewNotice::LoadRemindersAsync(int a_nTabIndex) {
    Ref<ViewNotice> self(this);
    // The shared pointer held by the coroutine keeps the database object alive until the read has
    // finished, even if the screen closes.
    std::shared_ptr<DBFever> db = m_appData ? m_appData->dbFever : nullptr;
    HKeyValueData rows;
    if (db && db->IsInit()) {
        // The type is the tab number less one: tab 1 reads type 0 and tab 2 reads type 1. Without
        // a ready database the rows stay empty and the tab is shown as an empty list.
        rows = co_await db->GetAlarmItemsAsync(ReminderCondition(a_nTabIndex - 1));
    }
    // The screen may have been closed during the read, so no member may be touched before this
    // check.
    if (!self.Get()) co_return;
    HKeyValueDataNode::Ptr list = TabList(a_nTabIndex);
    ReplaceRows(*list, *rows.ToKeyValueDataNode());
    // The list is filled even if another tab is selected now, so a later tap finds the rows ready.
    if (m_nTabIndex == a_nTabIndex) Rebuild(a_nTabIndex);
}

void ViewNotice::Rebuild(int a_nTabIndex) {
    // Set before the rows are rebuilt, because BindRow reads from this node and not from the
    // selected tab.
    m_dataListCur = TabList(a_nTabIndex);
    support_list::RebuildRows(m_scrollRect.Get(), m_dataListCur->Count());
    if (HScrollRect* list = m_scrollRect.Get())
        ListStateMessage::Loaded(&list->object(), m_dataListCur->Count());
}

void ViewNotice::ShowListFailed() {
    if (HScrollRect* list = m_scrollRect.Get()) ListStateMessage::Failed(&list->object(), 0);
}

void ViewNotice::BindRow(int a_nIndex, HScrollItem* a_item) {
    HKeyValueDataNode::Ptr list = m_dataListCur;
    if (!a_item || !list || a_nIndex < 0 || a_nIndex >= list->Count()) return;
    HKeyValueDataNode::Ptr row = (*list)[a_nIndex];
    if (!row) return;
    a_item->InitDicObject();
    // The kind of row is decided by the node and not by m_nTabIndex: after a tap the index changes
    // at once, while the old rows stay until the new list is loaded and may still be bound.
    if (list == TabList(0))
        BindNotice(*a_item, row);
    else
        BindReminder(*a_item, row);
}

void ViewNotice::BindNotice(HScrollItem& a_item, const HKeyValueDataNode::Ptr& a_row) {
    const std::string& date = Member(*a_row, "date");
    support_list::SetRowText(a_item, "TextMessage", Member(*a_row, "msg"));
    support_list::SetRowText(a_item, "TextDate", support_list::CalendarDate(date));
    support_list::SetNewMark(a_item, AppDataFunc::IsNewItemDate(date));
    // Binding a row is enough to note it as read, no tap is needed; the value waits here for
    // StoreReadMark.
    m_nReadNoticeID = HString::ToAtoi(Member(*a_row, "_id"), 0);
    if (engine::Button* button = a_item.button()) {
        // An item can be bound again for another row; without this its button would open the
        // earlier rows as well.
        button->onClick().RemoveAllListeners();
        Ref<ViewNotice> self(this);
        // The handler keeps the row itself and not its index, so a tap opens the notice that was
        // shown even if the list has been refilled since.
        button->onClick().AddListener([self, a_row] {
            if (ViewNotice* s = self.Get()) s->OnTapNotice(a_row);
        });
    }
}

void ViewNotice::BindReminder(HScrollItem& a_item, const HKeyValueDataNode::Ptr& a_row) {
    // Reminder rows keep their text under "message", notices under "msg", and the date is shown
    // just as it is stored.
    support_list::SetRowText(a_item, "TextMessage", Member(*a_row, "message"));
    support_list::SetRowText(a_item, "TextDate", Member(*a_row, "date"));
    // Set explicitly, since the item may still carry the mark of a notice it showed before.
    support_list::SetNewMark(a_item, false);
    if (engine::Button* button = a_item.button()) {
        button->onClick().RemoveAllListeners();
        Ref<ViewNotice> self(this);
        button->onClick().AddListener([self, a_row] {
            if (ViewNotice* s = self.Get()) s->OnTapReminder(a_row);
        });
    }
}

void ViewNotice::OnTapNotice(const HKeyValueDataNode::Ptr& a_row) {
    const std::string& url = Member(*a_row, "link_url");
    if (Member(*a_row, "browser") == "Y") {
        StockWebScreen::OpenInBrowser(url);
        return;
    }
    if (Navigation* nav = Navigation::current())
        nav->PushMessageView(Member(*a_row, "msg"), url, Language::GetString("PUSH_VIEW_TITLE"), true);
}

void ViewNotice::OnTapReminder(const HKeyValueDataNode::Ptr& a_row) {
    const std::optional<int64_t> alarmId = DBFever::ParseId(Member(*a_row, "alarm_id"));
    // A row without a usable reminder id names nothing that could be cancelled.
    if (!alarmId || *alarmId < std::numeric_limits<int>::min() ||
        *alarmId > std::numeric_limits<int>::max()) {
        engine::Log::Warning("ViewNotice: a reminder row without a reminder id is not deleted");
        return;
    }
    Navigation* nav = Navigation::current();
    if (!nav) return;
    Ref<ViewNotice> self(this);
    // Remembered at the tap, so that the reload after the deletion goes to the list the reminder
    // came from, even if the tab has changed by then.
    const int tab = m_nTabIndex;
    const int id = static_cast<int>(*alarmId);
    nav->PushPopupAlert(
        Language::GetString("msg_delete_fever_alarm"),
        [self, tab, id](PopupAlert::ResultCode a_code, const HParams&) {
            ViewNotice* s = self.Get();
            if (s && a_code == PopupAlert::ResultCode::OK) engine::Spawn(s->DeleteReminderAsync(tab, id));
        },
        Language::GetString("really_delete"), Language::GetString("delete"), Language::GetString("cancel"));
}

engine::Task<void> ViewNotice::DeleteReminderAsync(int a_nTabIndex, int a_nAlarmID) {
    Ref<ViewNotice> self(this);
    // The system alarm is cancelled first and without asking for the database, so it is cancelled
    // even if no database is ready.
    NativeManager::CancelAlarm(a_nAlarmID);
    std::shared_ptr<DBFever> db = m_appData ? m_appData->dbFever : nullptr;
    if (db && db->IsInit()) co_await db->DeleteAlarmItemAsync(a_nAlarmID);
    if (!self.Get()) co_return;
    // The list is read again instead of having one row taken out, so it matches what the database
    // holds after the deletion.
    co_await LoadRemindersAsync(a_nTabIndex);
    if (!self.Get()) co_return;
    // The expiry is set on the freshly filled list: for ten seconds a tap on the tab reuses it,
    // after that the reminders are read again.
    TabList(a_nTabIndex)->SetExpireTime(HTime::Now().AddSeconds(kReminderHoldSeconds));
}

void ViewNotice::StoreReadMark() {
    // No value means that no notice was bound since the last store. Clearing it after the write
    // keeps a second call, such as the one in OnDestroy, from writing again.
    if (!m_nReadNoticeID) return;
    AppDataFunc::SetReadLatestNoticeID(*m_nReadNoticeID);
    m_nReadNoticeID.reset();
}

void ViewNotice::OnDestroy() {
    // A list closed during its update keeps the mark of the rows it showed.
    StoreReadMark();
    ScreenScript<HView>::OnDestroy();
}

void ViewNotice::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

// The view closes itself, and false keeps the navigation from handling the key a second time.
bool ViewNotice::OnBtnEscape() {
    OnBtnBack();
    return false;
}

VESKO_COMPONENT(ViewNotice, .Base<HDicObject>()
                                .Field("ViewComponent", &ViewNotice::ViewComponent)
                                .Method("OnBtnBack", &ViewNotice::OnBtnBack));

}  // namespace vesko
