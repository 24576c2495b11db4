#pragma once

#include "features/vaccine/ReactionDiaryScreen.h"

namespace vesko {

// The whole-body reactions after a vaccine dose (diary type 106), new from the hub or the temperature entry,
// edited from the timeline: the symptoms, when they were noticed, the advice their kind leads to with the
// time to check again (72 hours later), and up to five photos. A new entry leads to
// "ViewVaccineReactionQna".
class ViewVaccineReaction : public PublishedScript<ViewVaccineReaction, ReactionDiaryScreen> {
public:
    static constexpr int kType = 106;
    static constexpr const char* kQna = "ViewVaccineReactionQna";

    ViewVaccineReaction() = default;
    ViewVaccineReaction(const ViewVaccineReaction& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void InitLayout();
    void InitData();
    void UpdateView() override;
    void OnBtnDone() override;
};

}  // namespace vesko
