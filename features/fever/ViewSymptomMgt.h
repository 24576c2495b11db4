#pragma once

#include "framework/core/data/HParams.h"
#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The hub of the notes besides temperatures and medicines: when the open fever episode of the last 4 days
// started, and the entries of the daily note, the symptoms, the vaccination note (locale "kr" only), the
// hospital visit and the report. A saved note opens the timeline; a made report refreshes the hub.
class ViewSymptomMgt : public PublishedScript<ViewSymptomMgt, ScreenScript<HView>> {
public:
    static constexpr double kTutorialDelay = 0.1;
    static constexpr int kEpisodeDays = 4;

    ViewSymptomMgt() = default;
    ViewSymptomMgt(const ViewSymptomMgt& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override { return true; }

    void UpdateView();
    void OnBtnBack();
    void OnBtnTimeline();
    void OnBtnToday();
    void OnBtnSymptom();
    void OnBtnVaccine();
    void OnBtnHospital();
    void OnBtnReport();

    // What a note popup's answer does: "UPDATED" true opens the timeline.
    static void OnNoteResult(const HParams& a_result);

private:
    void PushNotePopup(const char* a_szName);
};

}  // namespace vesko
