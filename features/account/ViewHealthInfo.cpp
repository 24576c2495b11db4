/*
 * Loads the article board, sorts it into one list per type and shows the list of the chosen tab.
 * OnInit wires the controls and requests the board, OnBoardReply fills the tree made for this
 * opening, and OnBtnTab picks the list that BindRow then reads row by row. The tree in m_dataList
 * is shared by every instance, while the current tab, its list and the pending read marks belong
 * to one screen. m_nTabIndex and m_dataListCur must therefore be set before rows are rebuilt.
 */
#include "features/account/ViewHealthInfo.h"

#include <utility>

#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/server/ApiManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/account/SupportList.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/web/WebAddress.h"

namespace vesko {

using engine::Object;
using engine::Ref;

namespace {

// Indexed by tab, so the order must match that of the buttons and of the article types "1" to "4".
constexpr const char* kEvents[ViewHealthInfo::kTabCount] = {"P_HeatIllness", "P_Reducer", "P_EtcIllness",
                                                            "P_DoctorTip"};

// Returns a reference, so a missing member needs an empty string that outlives the call. Any other
// result lives in the row's node and is valid only as long as that value is.
const std::string& Member(const HKeyValueDataNode& a_row, const char* a_szKey) {
    static const std::string empty;
    const HKeyValueDataNode* member = a_row.FindChild(a_szKey);
    return member ? member->Value() : empty;
}

// The index counts from 0 and the names from 1: 0 gives "BtnTab01", 3 gives "BtnTab04".
std::string TabButtonName(int a_nIndex) { return "BtnTab0" + std::to_string(a_nIndex + 1); }

}  // namespace

void ViewHealthInfo::OnInit() {
    TakeBag();
    InitDicObject();
    m_appData = &AppData::current();
    m_btnTab.clear();
    for (int i = 0; i < kTabCount; ++i) {
        const std::string name = TabButtonName(i);
        // Added even when the button is missing, so that position i in m_btnTab stays tab i.
        m_btnTab.emplace_back(Buttons[name]);
        if (engine::Button* button = Buttons[name]) {
            Ref<ViewHealthInfo> self(this);
            button->onClick().AddListener([self, i] {
                if (ViewHealthInfo* s = self.Get()) s->OnBtnTab(i);
            });
        }
    }
    popup_script::Wire(*this, "BtnBack", &ViewHealthInfo::OnBtnBack);
    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<HScrollRect>());
    if (HDicMark* mark = DicMarks["TextComment"])
        m_textComment.Reset(mark->object().GetComponent<engine::Text>());

    support_list::WireList(*this, m_scrollRect.Get(), &ViewHealthInfo::StoreReadMarks,
                           &ViewHealthInfo::BindRow, "ViewHealthInfo");
    Ref<ViewHealthInfo> self(this);

    if (!HUtil::IsConnectedInternet()) {
        // Articles of an earlier opening in this run are shown; without any the list says it is offline.
        if (HScrollRect* list = m_scrollRect.Get(); list && !m_dataList)
            ListStateMessage::Failed(&list->object(), 0);
        // Selects the first tab in either case; without a tree OnBtnTab changes only the button
        // and the comment and leaves the list alone.
        OnBtnTab(0);
        return;
    }
    // Replaces the articles of the earlier opening before the new ones are requested.
    m_dataList.emplace();
    support_list::ShowLoading();
    // The callback carries the tree of this opening, so a late reply is not sorted into one that a
    // later opening has put in m_dataList.
    HKeyValueData tree = *m_dataList;
    ApiManager::current().GetBoardList([self, tree](std::string a_strReply) {
        if (ViewHealthInfo* s = self.Get()) s->OnBoardReply(tree, a_strReply);
    });
}

// Accepts the reply only with "rc" 1 and a usable "bbs_list"; anything else shows the failed state
// and adds no article.
void ViewHealthInfo::OnBoardReply(HKeyValueData a_tree, const std::string& a_strReply) {
    const auto failed = [this] {
        if (HScrollRect* list = m_scrollRect.Get()) ListStateMessage::Failed(&list->object(), 0);
    };
    if (a_strReply.empty()) {
        failed();
        return;
    }
    // The text taken out of "response" is itself JSON and is parsed in a second step.
    HKeyValueData reply =
        HKeyValueData::FromJsonString(HString::ParsingXml(a_strReply, "response", 0, -1, "").ToString());
    const HKeyValueDataNode* rc = reply.FindChild("rc");
    HKeyValueDataNode* items = reply.FindChild("bbs_list");
    // The reader keeps an empty array as an empty node of either kind.
    const bool array = items && (items->Type() == HKeyValueNodeType::Array ||
                                 (items->Count() == 0 && items->Value().empty()));
    if (!rc || rc->ValueInt() != 1 || !array) {
        failed();
        return;
    }
    for (int i = 0; i < items->Count(); ++i) {
        HKeyValueDataNode::Ptr item = (*items)[i];
        if (!item) continue;
        HKeyValueDataNode::Ptr list = a_tree.GetChild(Member(*item, "type_v4"));
        // The key is the count before adding, so the articles of a type are numbered "0", "1", "2"
        // in the order the server sent them.
        list->SetChild(std::to_string(list->Count()), item);
    }
    // Only now are there articles to show; the first tab is opened whichever one was chosen during
    // the wait.
    OnBtnTab(0);
}

void ViewHealthInfo::OnBtnTab(int a_nTabIndex) {
    if (a_nTabIndex < 0 || a_nTabIndex >= kTabCount) return;
    // Set before the rows are rebuilt, because BindRow files its read mark under this index.
    m_nTabIndex = a_nTabIndex;
    support_list::SelectTabButton(m_btnTab, m_nTabIndex);
    // Coming back to a tab on the same screen does not log its event again.
    if (!m_bTabLog[static_cast<size_t>(m_nTabIndex)]) {
        m_bTabLog[static_cast<size_t>(m_nTabIndex)] = true;
        FirebaseManager::LogEvent(kEvents[m_nTabIndex]);
    }
    if (engine::Text* text = m_textComment.Get())
        text->SetText(Language::GetString("column_sub_" + std::to_string(m_nTabIndex + 1)));
    if (!m_dataList) return;
    support_list::ShowLoading();
    // Tab index 2 reads list "3". BindRow takes its rows from m_dataListCur, so this must precede
    // RebuildRows.
    m_dataListCur = m_dataList->GetChild(std::to_string(m_nTabIndex + 1));
    support_list::RebuildRows(m_scrollRect.Get(), m_dataListCur->Count());
    if (HScrollRect* list = m_scrollRect.Get())
        ListStateMessage::Loaded(&list->object(), m_dataListCur->Count());
}

// Fills one row of the list from the article at that index of the current tab; an index without an
// article leaves the row untouched.
void ViewHealthInfo::BindRow(int a_nIndex, HScrollItem* a_item) {
    HKeyValueDataNode::Ptr list = m_dataListCur;
    if (!a_item || !list) return;
    HKeyValueDataNode::Ptr row = (*list)[a_nIndex];
    if (!row) return;
    a_item->InitDicObject();
    support_list::SetRowText(*a_item, "TextTitle", Member(*row, "bbs_title"));
    support_list::SetRowText(*a_item, "TextExtra", "");
    support_list::SetNewMark(*a_item, AppDataFunc::IsNewItemDate(Member(*row, "bbs_date")));
    // Each bound row overwrites the one before: after the IDs 30, 29 and 28 the pending mark is
    // 28, until StoreReadMarks writes it.
    m_nReadItemID[static_cast<size_t>(m_nTabIndex)] = HString::ToAtoi(Member(*row, "_id"), 0);
    if (engine::Button* button = a_item->button()) {
        // The item may have been bound to another article before, whose listener would otherwise
        // open that page as well.
        button->onClick().RemoveAllListeners();
        Ref<ViewHealthInfo> self(this);
        // Captures the article itself, not its index, which would mean another article after a
        // change of tab.
        button->onClick().AddListener([self, row] {
            if (ViewHealthInfo* s = self.Get()) s->OnTapRow(row);
        });
    }
}

void ViewHealthInfo::OnTapRow(const HKeyValueDataNode::Ptr& a_row) {
    const std::string& url = Member(*a_row, "bbs_url");
    // The page comes from the board's data: only an http or https address is opened, and only an opened
    // page is counted.
    if (engine::ResolveWebAddress("", url).kind != engine::WebTarget::Kind::Fetch) {
        engine::Log::Warning("ViewHealthInfo: an article without a web address opens nothing");
        return;
    }
    Navigation* nav = Navigation::current();
    // Without navigation, or when the web view is not pushed, the view is not counted.
    if (!nav || !nav->PushWebView(url, "", Member(*a_row, "bbs_title"), true, true)) return;
    ApiManager::current().AddBoardViewCount(Member(*a_row, "_id"), {});
}

// Writes the pending mark of each tab that has one and clears it, so that a second call, such as
// the one from OnDestroy, writes nothing twice.
void ViewHealthInfo::StoreReadMarks() {
    for (int tab = 0; tab < kTabCount; ++tab) {
        std::optional<int>& id = m_nReadItemID[static_cast<size_t>(tab)];
        if (!id) continue;
        AppDataFunc::SetReadLatestHealthInfoID(tab, *id);
        id.reset();
    }
}

void ViewHealthInfo::OnDestroy() {
    // A list closed during its update keeps the marks of the rows it showed.
    StoreReadMarks();
    ScreenScript<HView>::OnDestroy();
}

void ViewHealthInfo::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

VESKO_COMPONENT(ViewHealthInfo, .Base<HDicObject>()
                                    .Field("ViewComponent", &ViewHealthInfo::ViewComponent)
                                    .Method("OnBtnBack", &ViewHealthInfo::OnBtnBack));

}  // namespace vesko
