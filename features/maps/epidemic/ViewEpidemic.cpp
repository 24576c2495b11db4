/*
 * Shows one server reply per opening as a ranked list that two buttons re-sort. Control runs from
 * the request in OnInit through text extraction and an asynchronous JSON parse to OnReplyTree,
 * which stores the rows before OnBtnMode sorts them and asks the list for as many as qualify. The
 * list then calls back into BindRow by index, so m_dataList, m_nMode and m_nValidItemCount have to
 * describe the same ranking when rows are drawn or tapped. Callbacks hold a Ref and check it,
 * since a reply or a tap may come after the screen is gone.
 */
#include "features/maps/epidemic/ViewEpidemic.h"

#include <algorithm>
#include <utility>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "features/maps/epidemic/EpidemicRates.h"
#include "framework/core/data/HParams.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using engine::Object;
using engine::Ref;

namespace {

// Templates 0 to 2 serve the first three ranks and template 3 all later ones.
constexpr int kRowTemplates = 4;
constexpr int kRowsPerFrame = 10;
constexpr float kToastSeconds = 3.0f;

// Accepts a null object or one without a Text, so a row template may leave out a label.
void SetText(Object* a_obj, const std::string& a_strText) {
    if (engine::Text* text = a_obj ? a_obj->GetComponent<engine::Text>() : nullptr) text->SetText(a_strText);
}

}  // namespace

void ViewEpidemic::OnInit() {
    TakeBag();
    InitDicObject();
    m_appData = &AppData::current();
    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<HScrollRect>());
    m_btnLinkUrl.Reset(Buttons["BtnLinkUrl"]);
    popup_script::Wire(*this, "BtnBack", &ViewEpidemic::OnBtnBack);
    popup_script::Wire(*this, "BtnIncDec", &ViewEpidemic::OnBtnIncDec);
    popup_script::Wire(*this, "BtnPercent", &ViewEpidemic::OnBtnPercent);
    popup_script::Wire(*this, "BtnLinkUrl", &ViewEpidemic::OnBtnLinkUrl);
    // The notice is hidden through the button's parent, which stays off until ShowNotice has text
    // for it.
    if (engine::Button* notice = m_btnLinkUrl.Get())
        if (Object* parent = notice->object().parent()) parent->SetActive(false);

    Ref<ViewEpidemic> self(this);
    if (HScrollRect* list = m_scrollRect.Get()) {
        // BindRow makes a new clone on each call and reuses none, so the earlier items are cleared
        // before an update fills the list again.
        list->OnItemUpdateBegin.AddListener([self](bool) {
            ViewEpidemic* s = self.Get();
            HScrollRect* l = s ? s->m_scrollRect.Get() : nullptr;
            if (!l) return;
            l->ScrollToTop();
            l->RemoveItemsAll();
        });
        list->OnItemUpdate.AddListener([self](int a_nIndex, HScrollItem*, engine::RectTransform* a_content) {
            if (ViewEpidemic* s = self.Get()) s->BindRow(a_nIndex, a_content);
        });
    } else {
        engine::Log::Error("ViewEpidemic " + object().Path() + ": no list \"ScrollRect\"");
    }

    // Offline, no request goes out and m_dataList stays unset, so OnBtnMode only sets the mode and
    // its buttons.
    if (!HUtil::IsConnectedInternet()) {
        ShowListState(false);
        OnBtnMode(0, false);
        return;
    }
    // Set before the call, so that emptying the list cannot wipe rows a reply has already stored.
    m_dataList.emplace();
    ApiManager::current().GetDiagnosisList([self](std::string a_strReply) {
        if (ViewEpidemic* s = self.Get()) s->OnReply(a_strReply);
    });
}

// An empty text counts as an answer and puts the list in its failed state at once. Otherwise the
// JSON inside the "response" element is parsed asynchronously, and m_bReplied turns true only when
// OnReplyTree receives the tree.
void ViewEpidemic::OnReply(const std::string& a_strReply) {
    if (a_strReply.empty()) {
        m_bReplied = true;
        ShowListState(false);
        return;
    }
    const std::string json = HString::ParsingXml(a_strReply, "response").ToString();
    Ref<ViewEpidemic> self(this);
    engine::Spawn(HKeyValueData::FromJsonStringAsync(json),
                  std::function<void(HKeyValueData)>([self](HKeyValueData a_tree) {
                      if (ViewEpidemic* s = self.Get()) s->OnReplyTree(std::move(a_tree));
                  }));
}

// An rc other than 1 ends in the failed state and leaves m_dataList as it was. On success the
// order matters: the rates are computed before the sort, and OnBtnMode sets m_nValidItemCount
// before ShowListState reports it.
void ViewEpidemic::OnReplyTree(HKeyValueData a_reply) {
    m_bReplied = true;
    const HKeyValueDataNode* rc = a_reply.FindChild("rc");
    if (!rc || rc->ValueInt() != 1) {
        ShowListState(false);
        return;
    }
    ShowNotice(a_reply);

    // Stays an empty array when "data" is missing or of another kind, so the steps below still
    // run, on no rows.
    HKeyValueData rows;
    rows.SetType(HKeyValueNodeType::Array);
    if (HKeyValueDataNode* data = a_reply.FindChild("data");
        data && data->Type() == HKeyValueNodeType::Array) {
        // A copy of its own: the ranking sorts and extends these rows.
        rows = HKeyValueData::FromJsonString(data->ToJsonString());
    }
    epidemic::ComputeRates(rows);
    m_dataList = std::move(rows);
    OnBtnMode(0, false);
    ShowListState(true);
}

void ViewEpidemic::ShowListState(bool a_bLoaded) {
    HScrollRect* list = m_scrollRect.Get();
    if (!list) return;
    // The loaded state is given the number of qualifying rows, not of all rows in the reply.
    if (a_bLoaded)
        ListStateMessage::Loaded(&list->object(), m_nValidItemCount);
    else
        ListStateMessage::Failed(&list->object(), 0);
}

// The notice appears only when the setting is "Y" and the reply carries non-empty content. The
// link is optional: without it the text still shows and OnBtnLinkUrl does nothing.
void ViewEpidemic::ShowNotice(HKeyValueData& a_reply) {
    engine::Button* button = m_btnLinkUrl.Get();
    if (!button || !m_appData) return;
    const HKeyValueDataNode* flag = m_appData->appValue.FindChild("USE_EPIDEMIC_BOTTOM_BUTTON");
    if (!flag || flag->Value() != "Y") return;
    HKeyValueDataNode* notice = a_reply.FindChild("notice");
    const HKeyValueDataNode* content = notice ? notice->FindChild("content") : nullptr;
    if (!content || content->Value().empty()) return;
    const HKeyValueDataNode* url = notice->FindChild("url");
    m_strNoticeUrl = url ? url->Value() : "";
    if (Object* parent = button->object().parent()) parent->SetActive(true);
    if (engine::Text* text = button->object().GetComponentInChildren<engine::Text>(true))
        text->SetPlainText(content->Value() + "\n" + Language::GetString("week_report"));
}

void ViewEpidemic::OnBtnLinkUrl() {
    if (!m_strNoticeUrl.empty()) engine::OpenURL(m_strNoticeUrl);
}

// The visible button is the one that leads to the other mode: in mode 0 BtnIncDec shows and
// switches to 1, in mode 1 BtnPercent shows and switches back to 0.
void ViewEpidemic::OnBtnMode(int a_nMode, bool a_bShowToast) {
    m_nMode = a_nMode;
    SetActive("BtnIncDec", m_nMode == epidemic::kModeFrequency);
    SetActive("BtnPercent", m_nMode == epidemic::kModeIncrease);
    if (m_dataList) {
        // The stored rows themselves are reordered, so a list index means a place in this order,
        // and the count says how many leading rows qualify.
        m_nValidItemCount = epidemic::SortForMode(*m_dataList, m_nMode);
        // With no qualifying row the rows of the mode shown before stay.
        if (m_nValidItemCount >= 1)
            if (HScrollRect* list = m_scrollRect.Get())
                list->UpdateList(m_nValidItemCount, true, {}, kRowsPerFrame, false);
    }
    if (a_bShowToast)
        if (Navigation* nav = Navigation::current())
            nav->ShowToast(Language::GetString(m_nMode == epidemic::kModeIncrease ? "increase" : "frequency"),
                           kToastSeconds);
}

void ViewEpidemic::SetActive(const char* a_szButton, bool a_bActive) {
    if (engine::Button* button = Buttons[a_szButton]) button->object().SetActive(a_bActive);
}

void ViewEpidemic::BindRow(int a_nIndex, engine::RectTransform* a_content) {
    HScrollRect* list = m_scrollRect.Get();
    if (!list || !a_content || !m_dataList) return;
    // Index 1 takes template 1, while index 7 gives min(7, 3) = 3, the shared template, whose rank
    // text is then set to 8.
    const int kind = std::min(a_nIndex, kRowTemplates - 1);
    Object* source = static_cast<int>(list->CustomScrollItems.size()) > kind
                         ? list->CustomScrollItems[static_cast<size_t>(kind)].Get()
                         : nullptr;
    HKeyValueData::NodePtr row = (*m_dataList)[a_nIndex];
    if (!source || !row) return;
    Object* clone = Object::Instantiate(*source, &a_content->object());
    if (!clone) return;
    // Scale and active state are set explicitly, so a row shows at normal size whatever state its
    // template is in.
    if (engine::RectTransform* rect = engine::RectTransform::Of(*clone)) rect->SetLocalScale({1, 1, 1});
    clone->SetActive(true);

    if (kind == kRowTemplates - 1) SetText(clone->Find("TextRank"), std::to_string(a_nIndex + 1));
    SetText(clone->Find("TextDiagnosis"), epidemic::DiseaseName(*row));
    const epidemic::RowValue value = epidemic::ValueOf(*row, m_nMode);
    Object* valueObj = clone->Find("TextValue");
    SetText(valueObj, value.text);
    // A negative sprite number means no picture: the object is hidden and Select is not called
    // with it.
    if (HSpriteSelector* sprite =
            valueObj ? valueObj->GetComponentInChildren<HSpriteSelector>(true) : nullptr) {
        sprite->object().SetActive(value.sprite >= 0);
        if (value.sprite >= 0) sprite->Select(value.sprite);
    }
    if (engine::Button* button = clone->GetComponent<engine::Button>()) {
        Ref<ViewEpidemic> self(this);
        // The listener keeps the index rather than the row; the popup receives it together with
        // the list in its current order.
        button->onClick().AddListener([self, a_nIndex] {
            if (ViewEpidemic* s = self.Get()) s->OnTapRow(a_nIndex);
        });
    }
}

void ViewEpidemic::OnTapRow(int a_nIndex) {
    Navigation* nav = Navigation::current();
    if (!nav || !m_dataList) return;
    HParams params;
    // Only rows 0 to count - 1 qualify and the list may hold more, so the count travels with it.
    params.SetInt("curIndex", a_nIndex).SetInt("count", m_nValidItemCount).SetObject("dzData", *m_dataList);
    nav->PushPopup("PopupEpidemicInfo", std::move(params), true);
}

void ViewEpidemic::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

bool ViewEpidemic::OnBtnEscape() { return true; }

VESKO_COMPONENT(ViewEpidemic, .Base<HDicObject>()
                                  .Field("ViewComponent", &ViewEpidemic::ViewComponent)
                                  .Method("OnInit", &ViewEpidemic::OnInit)
                                  .Method("OnBtnBack", &ViewEpidemic::OnBtnBack)
                                  .Method("OnBtnIncDec", &ViewEpidemic::OnBtnIncDec)
                                  .Method("OnBtnPercent", &ViewEpidemic::OnBtnPercent));

}  // namespace vesko
