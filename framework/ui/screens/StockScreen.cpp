/*
 * Runs the start-up that the bag-driven stock screens inherit: the bag is taken, the named
 * children are indexed, and ReadBag then copies a screen's own keys into its fields. Page screens
 * also pull the root view's margins there, and the back button goes through CloseView.
 */
#include "framework/ui/screens/StockScreen.h"

#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Registry.h"

namespace vesko {

void StockScreen::OnInit() {
    TakeBag();
    InitDicObject();
    ReadBag(Params);
    // Set last, so IsInit answers true only once ReadBag has returned.
    m_bInit = true;
}

void StockScreen::ReadMargins(float& a_fTop, float& a_fBottom) const {
    const HView* view = ViewComponent.Get();
    const HDicMark* root = view ? view->RootViewMark(0) : nullptr;
    // With no view or marker the caller's values stand, which for a fresh page screen are 0.
    if (!root) return;
    if (root->Params.ContainKey("MarginTop")) a_fTop = root->Params.GetFloat("MarginTop");
    if (root->Params.ContainKey("MarginBottom")) a_fBottom = root->Params.GetFloat("MarginBottom");
}

void StockScreen::OnBtnBack() { CloseView(ViewComponent.Get()); }

void StockPageScreen::ReadBag(const HParams& a_params) {
    m_strTitle = a_params.GetString("Title").value_or("");
    m_strLoadUrl = a_params.GetString("LoadUrl").value_or("");
    m_bWebPageBack = a_params.GetBool("WebPageBack");
    ReadMargins(m_fMarginTop, m_fMarginBottom);
}

VESKO_COMPONENT(StockScreen, .Base<HDicObject>()
                                 .Field("ViewComponent", &StockScreen::ViewComponent)
                                 .Method("OnInit", &StockScreen::OnInit)
                                 .Method("OnBtnBack", &StockScreen::OnBtnBack)
                                 .Method("OnBtnEscape", &StockScreen::OnBtnEscape));

}  // namespace vesko
