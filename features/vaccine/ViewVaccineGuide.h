#pragma once

#include <array>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

class HGameObject;
class HPageView;
namespace engine {
class Button;
}

// The COVID-19 vaccination hub of the selected child: five pages shown one at a time (under 18, the two
// doses, before vaccination, the recorded doses, unwell after vaccination) and the screens they open.
class ViewVaccineGuide : public PublishedScript<ViewVaccineGuide, ScreenScript<HView>> {
public:
    ViewVaccineGuide() = default;
    ViewVaccineGuide(const ViewVaccineGuide& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }

    void Refresh();
    void OnBtnBack();
    // Shows the page (1, 2, 11, 12 or 13) and refreshes.
    void GoToPage(int a_nPage);

    // Which dose button opened the dose editor: fixes what its answers do.
    enum class DoseOpener { First, Second, Modify };
    void OnDoseAnswer(DoseOpener a_opener, const HParams& a_result);

    static constexpr std::array<const char*, 5> m_pageNames = {"Page01", "Page02", "Page11", "Page12",
                                                               "Page13"};
    int m_nPageIndex = 1;
    int m_nPageViewFirstIndex = 0;
    // The newest undeleted record of the first (0) and second (1) dose.
    std::array<HKeyValueDataNode::Ptr, 2> m_doses;
    HKeyValueData m_vaccines;
    HKeyValueData m_places;

private:
    void FillDoseSlots();
    void PreparePage1();
    void PreparePage2();
    void PreparePage11();
    void PreparePage12();
    void PreparePage13();
    void FillCarouselPage(int a_nIndex, HGameObject* a_page,
                          const std::vector<HKeyValueDataNode::Ptr>& a_list);
    void SetTwoColumns(const char* a_szGrid);
    void BindManageButtons(const char* a_szCaution, const char* a_szManage);
    // Drops the button's earlier run-time listeners, then binds the action; the event is logged first.
    void Bind(const std::string& a_strButton, const char* a_szEvent,
              std::function<void(ViewVaccineGuide&)> a_fn);
    void OpenDoseEditor(DoseOpener a_opener, int a_nViewType, HKeyValueDataNode::Ptr a_record);
    void PushAndRefreshOnClose(const char* a_szView, HParams a_params);
    void Push(const char* a_szView, HParams a_params = {});
    void SetActive(const std::string& a_strName, bool a_bActive);
    void SetText(const char* a_szName, const std::string& a_strText);
    void SetPlainText(const char* a_szName, const std::string& a_strText);
    std::string ChildName();
    void Close();

    bool m_bClosed = false;
};

}  // namespace vesko
