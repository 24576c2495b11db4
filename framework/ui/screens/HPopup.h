#pragma once

#include "framework/ui/screens/HView.h"

namespace vesko {

// A view drawn above the screens, at the sorting order the popup stack gives it.
class HPopup : public HView {
public:
    static constexpr int kInitialPopupOrder = 10000;

    HPopup() = default;
    // A clone gets its order from the popup stack, like any new popup.
    HPopup(const HPopup& a_other) : HView(a_other) {}

    bool IsPopup() const override { return true; }
    int PopupOrder() const { return m_nPopupOrder; }
    // Every canvas the set-up collected draws at the order, on the "Default" layer. Before the set-up there
    // is nothing to order, and the popup keeps its order.
    void SetPopupOrder(int a_nPopupOrder);

private:
    int m_nPopupOrder = kInitialPopupOrder;
};

}  // namespace vesko
