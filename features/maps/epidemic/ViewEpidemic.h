#pragma once

#include <optional>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class AppData;
class HScrollRect;
namespace engine {
class Button;
class Object;
class RectTransform;
}  // namespace engine

// The disease-trend ranking: the server's weekly counts of the last four weeks, ranked by the current week's
// share (mode 0) or by its change against the week before (mode 1). Asks the server once per opening and
// keeps nothing afterwards; a row opens PopupEpidemicInfo on the same ranking.
class ViewEpidemic : public PublishedScript<ViewEpidemic, ScreenScript<HView>> {
public:
    AppData* m_appData = nullptr;
    int m_nMode = 0;
    // A copy of the reply's rows, sorted in place by every mode change; none until the request is sent.
    std::optional<HKeyValueData> m_dataList;
    int m_nValidItemCount = 0;
    engine::Ref<HScrollRect> m_scrollRect;
    engine::Ref<engine::Button> m_btnLinkUrl;

    void OnInit() override;
    bool OnBtnEscape() override;
    void OnBtnBack();
    void OnBtnMode(int a_nMode, bool a_bShowToast);
    void OnBtnIncDec() { OnBtnMode(1, true); }
    void OnBtnPercent() { OnBtnMode(0, true); }
    // The server's reply text, as the API client hands it over.
    void OnReply(const std::string& a_strReply);
    // What the notice button opens; "" while no notice is shown.
    const std::string& noticeUrl() const { return m_strNoticeUrl; }
    // The server's answer has been read, whatever it held.
    bool IsReplied() const { return m_bReplied; }

private:
    // The list's sentence: empty when the reply held no rows, offline when there was none to read.
    void ShowListState(bool a_bLoaded);
    void OnReplyTree(HKeyValueData a_reply);
    void ShowNotice(HKeyValueData& a_reply);
    void OnBtnLinkUrl();
    void BindRow(int a_nIndex, engine::RectTransform* a_content);
    void OnTapRow(int a_nIndex);
    void SetActive(const char* a_szButton, bool a_bActive);

    std::string m_strNoticeUrl;
    bool m_bReplied = false;
};

}  // namespace vesko
