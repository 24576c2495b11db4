/*
 * Runs a pushed screen in two steps: Awake does the base setup and installs the back key, then
 * Start calls OnInit, which copies the container's bag and hands it to the derived screen. Margins
 * are read from the container on demand.
 */
#include "framework/ui/StockScreen.h"

#include "framework/ui/HDicMark.h"
#include "framework/ui/HView.h"
#include "framework/ui/ScreenScript.h"
#include "platform/engine/Registry.h"

namespace vesko {

void StockScreen::Awake() {
    HDicObject::Awake();
    screen_script::InstallBackKey(*this);
}

void StockScreen::Start() { OnInit(); }

void StockScreen::OnInit() {
    if (HView* view = ViewComponent.Get()) Params = view->Params;
    InitDicObject();
    // Runs after InitDicObject, so an override can already look up the named children; IsInit
    // turns true only once it has returned.
    ReadBag(Params);
    m_bInit = true;
}

void StockScreen::ReadMargins(float& a_fTop, float& a_fBottom) const {
    const HView* view = ViewComponent.Get();
    const HDicMark* root = view ? view->RootViewMark(0) : nullptr;
    if (!root) return;
    if (root->Params.ContainKey("MarginTop")) a_fTop = root->Params.GetFloat("MarginTop");
    if (root->Params.ContainKey("MarginBottom")) a_fBottom = root->Params.GetFloat("MarginBottom");
}

void StockScreen::OnBtnBack() { screen_script::CloseView(ViewComponent.Get()); }

VESKO_COMPONENT(StockScreen, .Base<HDicObject>()
                                 .Field("ViewComponent", &StockScreen::ViewComponent)
                                 .Method("OnInit", &StockScreen::OnInit)
                                 .Method("OnBtnBack", &StockScreen::OnBtnBack)
                                 .Method("OnBtnEscape", &StockScreen::OnBtnEscape));

}  // namespace vesko
