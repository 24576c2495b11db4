/*
 * Gives the first alert its own back-key rule, which the bag can switch off, and registers the
 * script's members by name.
 */
#include "framework/ui/popups/PopupAlert.h"

#include "platform/engine/Registry.h"

namespace vesko {

void PopupAlert::OnBagTaken() {
    // A missing key, or one that is not a bool, leaves the flag as it was, false at first.
    if (const bool* prevent = Params.TryGet<bool>("PreventClose")) m_bPreventClose = *prevent;
}

bool PopupAlert::OnBtnEscape() {
    // The key may come before OnInit; without this read, "PreventClose" would not be known yet and
    // the box would close.
    ReadBag();
    if (!m_bPreventClose) OnBtnClose();
    return false;
}

VESKO_COMPONENT(PopupAlert, .Base<HDicObject>()
                                .Field("ViewComponent", &PopupAlert::ViewComponent)
                                .Method("OnInit", &PopupAlert::OnInit)
                                .Method("OnBtnOK", &PopupAlert::OnBtnOK)
                                .Method("OnBtnCancel", &PopupAlert::OnBtnCancel)
                                .Method("OnBtnClose", &PopupAlert::OnBtnClose)
                                .Method("OnBtnVertical", &PopupAlert::OnBtnVertical)
                                .Method("OnBtnEscape", &PopupAlert::OnBtnEscape));

}  // namespace vesko
