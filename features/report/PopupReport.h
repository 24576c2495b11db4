#pragma once

#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Task.h"

namespace vesko {

// The report editor over the dimmed background: a title and a period of days, never later than now. A new
// report starts at the open fever episode of the last 4 days when there is one, and saving it closes that
// episode at the report's end; an edited report keeps everything but its title and period. A save answers
// {"UPDATED": true}, closes the popup and a frame later opens the report's detail.
class PopupReport : public PublishedScript<PopupReport, ScreenScript<HPopup>> {
public:
    using Callback = HRunnable::FuncT<HParams>;
    static constexpr int kEpisodeDays = 4;

    engine::Text* m_textStartDate = nullptr;
    engine::Text* m_textEndDate = nullptr;
    DateTime m_dateStartDate;
    DateTime m_dateEndDate;
    HKeyValueDataNode::Ptr m_dataCur;
    HKeyValueDataNode::Ptr m_dataWhenFever;

    PopupReport() = default;
    PopupReport(const PopupReport& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    // Closes without an answer, as "BtnClose" does.
    bool OnBtnEscape() override;

    void UpdateView();
    void OnBtnClose();
    void OnBtnStartDate();
    void OnBtnEndDate();
    void OnBtnMake();

    std::string Title() const;
    // The first check the period and title fail, as its text key; "" when they pass.
    std::string Check(const DateTime& a_dtNow) const;
    // Whether saving a new report closes the episode found: only an open one that starts no later than the
    // report's end value.
    bool ClosesEpisode() const;

private:
    void Pick(bool a_bStart);
    engine::Task<void> SaveAsync();
    static void Alert(const char* a_szKey);

    Callback m_cb;
    bool m_bBusy = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
