/*
 * Drives the paged introduction from one page index, which starts at 0 and then follows the page
 * view's reports through cbPageChanged. OnPageChanged stores the index and picks the button label,
 * and OnBtnNext puts the same index to the same last-page test to turn the page or close, so label
 * and action agree.
 */
#include "features/account/ViewIntro.h"

#include "app/core/settings/DataManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void ViewIntro::OnInit() {
    // A second run would add another click listener, and one tap would then ask for two page
    // turns.
    if (m_bInit) return;
    m_bInit = true;
    TakeBag();
    InitDicObject();
    if (HDicMark* pages = DicMarks["PageView"]) m_pageView.Reset(pages->hPageView());
    if (HDicMark* label = DicMarks["TextNext"]) m_textNext.Reset(label->text());
    m_btnNext.Reset(Buttons["BtnNext"]);
    engine::Ref<ViewIntro> self(this);
    if (engine::Button* next = m_btnNext.Get())
        next->onClick().AddListener([self] {
            if (ViewIntro* s = self.Get()) s->OnBtnNext();
        });
    if (HPageView* pages = m_pageView.Get())
        pages->cbPageChanged = [self](int a_nIndex) {
            if (ViewIntro* s = self.Get()) s->OnPageChanged(a_nIndex);
        };
    OnPageChanged(m_nPageIndexCur);
}

int ViewIntro::PageCount() const {
    const HPageView* pages = m_pageView.Get();
    // Without a page view the count is 1, so index 0 is already the last page and the button
    // closes the screen.
    if (!pages) return 1;
    // Before the pages are laid out the template still tells how many there are.
    return pages->nPageCount() > 0 ? pages->nPageCount() : static_cast<int>(pages->InitPageItems.size());
}

void ViewIntro::OnPageChanged(int a_nPageIndex) {
    m_nPageIndexCur = a_nPageIndex;
    // With three pages, index 1 gives 2 >= 3, false, so "next"; index 2 gives 3 >= 3, so "start2".
    if (engine::Text* label = m_textNext.Get())
        label->SetText(Language::GetString(a_nPageIndex + 1 >= PageCount() ? "start2" : "next"));
}

void ViewIntro::OnBtnNext() {
    if (m_nPageIndexCur + 1 >= PageCount()) {
        OnBtnBack();
        return;
    }
    // The index is not raised here; it follows when the page view reports the new page.
    if (HPageView* pages = m_pageView.Get()) pages->NextPage(true);
}

void ViewIntro::OnBtnBack() {
    // Stored before the navigation is looked up, so the flag is kept even when no view can be
    // popped.
    DataManager::SetBool("SKIP_INTRO", true);
    Navigation* nav = Navigation::current();
    if (nav && ViewComponent) nav->PopView(ViewComponent.Get(), true);
}

VESKO_COMPONENT(ViewIntro, .Base<HDicObject>()
                               .Field("ViewComponent", &ViewIntro::ViewComponent)
                               .Method("OnInit", &ViewIntro::OnInit)
                               .Method("OnBtnNext", &ViewIntro::OnBtnNext)
                               .Method("OnBtnBack", &ViewIntro::OnBtnBack)
                               .Method("OnBtnEscape", &ViewIntro::OnBtnEscape));

}  // namespace vesko
