#pragma once

#include "features/home/MainServerData.h"
#include "framework/core/data/HParams.h"
#include "platform/engine/FrameTask.h"

namespace vesko {

class ViewMain;

// The location popup of the main screen: once the start sequence has ended, the first entry of "APPDATA" >
// "LOCATION_POPUP_DATA" (in list order) for the language that is active, not shown within its interval and
// nearer than its distance to the stored location is offered in an alert; its positive button opens the
// entry's screen link. Evaluated on every refresh; the per-entry log keeps an entry from repeating.
class MainLocationPopup {
public:
    // Starts an evaluation as a frame task of the screen; it waits for the end of the start sequence.
    void Start(ViewMain& a_view);

private:
    engine::FrameTask Run(ViewMain& a_view);
    void Evaluate(ViewMain& a_view);
    // An entry the popup may offer now; one with an unreadable position, distance or interval never is
    // (logged once).
    bool Matches(const HKeyValueDataNode& a_entry, double a_fLat, double a_fLon);

    MainServerData m_log;
};

}  // namespace vesko
