#pragma once

#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class AppData;
namespace phone {
class Chart;
}

// One disease of the trend ranking: its name, description, current share, change and a four-week chart,
// with previous and next over the ranking's qualifying rows. Reads the screen's own row list, so it walks
// the order the screen shows.
class PopupEpidemicInfo : public PublishedScript<PopupEpidemicInfo, ScreenScript<HPopup>> {
public:
    AppData* m_appData = nullptr;
    engine::Ref<phone::Chart> m_graphChart;
    int m_nCurIndex = 0;
    int m_nValidItemCount = 0;
    HKeyValueData m_dzData;

    void OnInit() override;
    bool OnBtnEscape() override { return true; }
    void UpdateView();
    void OnBtnClose();
    void OnBtnPrev();
    void OnBtnNext();
};

}  // namespace vesko
