#pragma once

#include <cstdint>
#include <string>

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The main screen (interim form): the selected child's name, its newest reading, and the entries that exist
// so far. While open it is the add-child entry of the entry screens.
class ViewMain : public PublishedScript<ViewMain, ScreenScript<HView>> {
public:
    ViewMain() = default;
    ViewMain(const ViewMain& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override { return true; }
    void Update() override;
    void OnDestroy() override;

    void UpdateView();
    // "ViewAddBaby" in the add mode; a save refreshes this screen.
    void OnBtnAddBaby();
    void OnBtnMedicine();

    // What the two lines show now: the child's name ("" without one) and its newest reading ("" without).
    static std::string ChildNameText();
    static std::string LatestReadingText();

private:
    bool m_bInit = false;
    uint64_t m_nShownSaves = 0;
};

}  // namespace vesko
