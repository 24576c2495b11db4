#pragma once

#include <string>
#include <vector>

#include "features/vaccine/ReactionDiaryScreen.h"

namespace vesko {

class ToggleButton;

// The reactions at the injection site after a vaccine dose (diary type 105), new from the hub, edited from
// the timeline: the reactions (with a free-text other reaction, whose typed text the toggle's marker keeps
// under "Text"), one size choice, when they were noticed, and up to five photos. A new entry leads to
// "ViewVaccineLocalReactionSideEffect".
class ViewVaccineLocalReaction : public PublishedScript<ViewVaccineLocalReaction, ReactionDiaryScreen> {
public:
    static constexpr int kType = 105;
    static constexpr const char* kSideEffect = "ViewVaccineLocalReactionSideEffect";
    static constexpr const char* kOtherToggle = "BtnSelTG1-999";
    static constexpr float kEnglishRowHeight = 102;

    ViewVaccineLocalReaction() = default;
    ViewVaccineLocalReaction(const ViewVaccineLocalReaction& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void InitLayout();
    void InitData();
    void UpdateView() override { ShowDateTime(); }
    void OnBtnDone() override;
    // The other-reaction text input, opened by every press on its toggle.
    void OnBtnOtherReaction();
    // What the input answered: none for Cancel; "" turns the other reaction off, a text turns it on.
    void ApplyOtherReaction(const std::string& a_strText);

    ToggleButtonSelector* Group2() const { return m_tbselType02; }
    std::string OtherText() const;

private:
    ToggleButton* OtherToggle();
    void SetOther(bool a_bOn, const std::string& a_strText);

    ToggleButtonSelector* m_tbselType02 = nullptr;
};

}  // namespace vesko
