#pragma once

#include "framework/ui/screens/ServerCacheList.h"

namespace vesko {

// The ready-made script of a popup that shows a server list (ServerCacheList): on its first frame it takes
// the bag, indexes its buttons, listens to the rows of its list and fills the list from the cache or from the
// server. The back key and a close button wired to OnBtnClose close it.
class PopupDefaultWithScrollList
    : public PublishedScript<PopupDefaultWithScrollList, ServerListScript<HPopup>> {
public:
    void OnInit() override;
    void OnBtnClose();
    bool OnBtnEscape() override;
};

}  // namespace vesko
