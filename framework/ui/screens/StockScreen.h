#pragma once

#include <string>

#include "framework/core/data/HParams.h"
#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The common part of the screens the navigation's stock calls push (web, message, image, crop): beside the
// screen's container, on its first frame it takes the bag, indexes every named child and hands the bag to
// ReadBag; the back key lets the navigation pop the screen, and a back button wired to OnBtnBack pops it
// too.
class StockScreen : public ScreenScript<HView> {
public:
    StockScreen() = default;
    // A copy has not read its bag yet.
    StockScreen(const StockScreen& a_other) : ScreenScript(a_other) {}

    void OnInit() override;
    void OnBtnBack();
    bool OnBtnEscape() override { return true; }
    // Whether the first frame has read the bag.
    bool IsInit() const { return m_bInit; }

protected:
    // Each screen's own keys; nothing here.
    virtual void ReadBag(const HParams& /*a_params*/) {}
    // The safe-area margins the container wrote into the marker of its first canvas's root view; each is
    // left as it is when there is none.
    void ReadMargins(float& a_fTop, float& a_fBottom) const;

private:
    bool m_bInit = false;
};

// The screens that show a page (web and message): the title, the page's address, whether the back key may
// step back in the page's history, and the safe-area margins of the root view.
class StockPageScreen : public StockScreen {
public:
    std::string m_strTitle;
    std::string m_strLoadUrl;
    bool m_bWebPageBack = false;
    float m_fMarginTop = 0;
    float m_fMarginBottom = 0;

protected:
    StockPageScreen() = default;
    StockPageScreen(const StockPageScreen& a_other) : StockScreen(a_other) {}

    void ReadBag(const HParams& a_params) override;
};

}  // namespace vesko
