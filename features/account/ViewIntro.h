#pragma once

#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Button;
class Text;
}  // namespace engine
class HPageView;

// The introduction pages over the main screen: swiped, or turned by the next button, whose label says
// "start" on the last page, where it closes the screen. Closing stores "SKIP_INTRO", so the main screen
// shows them once. The back key does nothing here.
class ViewIntro : public PublishedScript<ViewIntro, ScreenScript<HView>> {
public:
    ViewIntro() = default;
    // A copy has no pages wired yet.
    ViewIntro(const ViewIntro& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override { return false; }

    void OnBtnNext();
    void OnBtnBack();
    // The page view's report of the page shown.
    void OnPageChanged(int a_nPageIndex);
    int pageIndex() const { return m_nPageIndexCur; }

private:
    int PageCount() const;

    engine::Ref<HPageView> m_pageView;
    engine::Ref<engine::Button> m_btnNext;
    engine::Ref<engine::Text> m_textNext;
    int m_nPageIndexCur = 0;
    bool m_bInit = false;
};

}  // namespace vesko
