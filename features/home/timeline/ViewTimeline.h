#pragma once

#include <array>
#include <functional>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class HAnimation;
class HScrollItem;
class HScrollRect;
class ToggleButton;
namespace engine {
class Button;
class RectTransform;
}  // namespace engine

// Every diary entry of the selected child, newest first, read in pages of 100 as the list is scrolled: one
// row per entry (DiaryEntryDisplay), eleven filter toggles with the date headers recomputed over the rows
// that stay, a floating add menu for the editors, taps that reopen an entry in its editor, the way over to
// the chart screen, and after an edit the row redrawn (or the list reloaded after a delete) and a forced
// sync.
class ViewTimeline : public PublishedScript<ViewTimeline, ScreenScript<HView>> {
public:
    static constexpr int m_nTabCount = 11;
    static constexpr int m_nSelectAmount = 100;
    // Rows made in one frame while a page is appended.
    static constexpr int kRowsPerFrame = 25;
    static constexpr const char* kToggleNames[m_nTabCount] = {
        "ToggleBtnAll",        "ToggleBtnTemp",    "ToggleBtnReducer",     "ToggleBtnMedicine",
        "ToggleBtnAntibiotic", "ToggleBtnSymptom", "ToggleBtnHospital",    "ToggleBtnVaccine",
        "ToggleBtnMemo",       "ToggleBtnReport",  "ToggleBtnCovidVaccine"};
    // The record types listed here.
    static constexpr const char* kListedTypes =
        "(type <> 5 and type <> 7 and type < 10) or (type >= 104 and type <= 106)";

    engine::Ref<engine::RectTransform> m_layoutMenu;
    std::array<engine::Ref<ToggleButton>, m_nTabCount> m_toggleButtons;
    bool m_bShowMenu = false;
    engine::Ref<HAnimation> m_aniMenu;
    engine::Ref<HScrollRect> m_scrollRect;
    HKeyValueData m_dataList;
    int m_nSelectCountCur = 0;
    bool m_bSelectItemsAll = false;
    bool m_bRequestingList = false;
    engine::Ref<engine::Button> m_btnScrollToTop;

    ViewTimeline() = default;
    ViewTimeline(const ViewTimeline& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    // Closes the add menu first; otherwise does what "BtnBack" does.
    bool OnBtnEscape() override;

    void OnBtnBack();
    void OnBtnGraph();
    void OnBtnMenu();
    void OnBtnScrollToTop();
    void OnBtnMenu01();
    void OnBtnMenu02();
    void OnBtnMenu03();
    void OnBtnMenu04();
    void OnBtnMenu05();
    void OnBtnMenu06();
    void OnToggleChanged(int a_nIndex, bool a_bOn);

    // Loads the next page and appends its rows.
    engine::Task<void> RequestList();
    // Removes every row and loads from the first page; the toggles keep their states.
    void RefreshList();
    // Shows the rows whose category is switched on and puts a date header on the first visible row of each
    // date.
    void FilterList();
    // The entry action of a row: opens the entry's editor.
    void OnItemTap(HScrollItem* a_row);

private:
    void UpdateList();
    void BuildRow(HScrollItem& a_row, const HKeyValueDataNode::Ptr& a_record, int a_nTempUnit);
    void WireSubRow(HScrollItem& a_row);
    void OnScrollChanged(engine::Vec2 a_vtPosition);
    void OnScrollBottom();
    void OpenMenuEditor(const char* a_szName, bool a_bPopup);
    void CloseMenuAtOnce();
    void OnRowAnswer(engine::Ref<HScrollItem> a_row, const HParams& a_answer);
    // Runs the work once this screen is active in the scene: at once, or on the first frame it is again.
    void WhenActive(std::function<void()> a_work);
    engine::Task<void> SyncAsync();

    HParams m_menuBag;
};

}  // namespace vesko
