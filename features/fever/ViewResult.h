#pragma once

#include <functional>
#include <string>

#include "features/fever/ResultDecode.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// One assessment result: the decoded level, icon and colour and the four advice messages of the record in
// "DataItem", the fluid advice, the delete from the timeline and the fever information. Opened on the
// templates "ViewResult" and "ViewResult_QV" (the companion-mode variant, chosen by the configuration's view
// replacements). An interstitial may be armed at the opening and is shown when the screen is destroyed.
class ViewResult : public PublishedScript<ViewResult, ScreenScript<HView>> {
public:
    // A uniform number in [0, 1) for the interstitial draw; replaceable for tests.
    using Draw = std::function<double()>;
    // Shows the advertising service's interstitial.
    using ShowInterstitial = std::function<void()>;

    ViewResult() = default;
    ViewResult(const ViewResult& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override { return true; }
    void OnDestroy() override;

    void UpdateView();
    void OnBtnReducer();
    void OnBtnMassage();
    void OnBtnWater();
    void OnBtnOK();
    void OnBtnDelete();
    void OnBtnFeverInfo();

    // The last decoding, for the bench and the checks of the binding.
    const ResultDecode& decoded() const { return m_decoded; }
    bool showFad() const { return m_bShowFad; }
    bool isCompanion() const;

    static void SetDraw(Draw a_draw);
    static void SetShowInterstitial(ShowInterstitial a_show);

    HKeyValueDataNode::Ptr m_dataCur;
    bool m_bShowFad = false;

private:
    void Close();
    void SetActive(const char* a_szName, bool a_bActive);
    void SetText(const char* a_szName, const std::string& a_strText);
    void SelectIndex(const char* a_szName, int a_nIndex);
    void AskMeal(int a_nAppetite);
    void OnInitCovid();
    void OnUpdateViewCovid();
    void CheckCovidAlarm();

    ResultDecode m_decoded;
    bool m_bClosed = false;
    bool m_bDeleting = false;
};

}  // namespace vesko
