#pragma once

#include "features/home/MainServerData.h"

namespace vesko {

class ViewMain;

// The one-line text banner at the top of the main screen ("BtnTopText"), laid out on every refresh: the
// maintenance notice while the server is under maintenance, else the entry of "MAIN_TEXT_TOP_DATA_V2" for
// the running version (or the platform's "DEFAULT") while "MAIN_TEXT_TOP_YN_V2" is on. A tap counts the
// statistic and opens the entry's address in the system browser.
class MainTopText {
public:
    void Update(ViewMain& a_view);

private:
    MainServerData m_log;
};

}  // namespace vesko
