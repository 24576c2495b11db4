#pragma once

#include "framework/ui/screens/ServerCacheList.h"

namespace vesko {

// The ready-made script of a screen that shows a server list (ServerCacheList): on its first frame it takes
// the bag, indexes every named child, listens to the rows of its list and fills the list from the cache or
// from the server. The back key lets the navigation pop the screen; a back button wired to OnBtnBack pops it
// too.
class ViewDefaultWithScrollList : public PublishedScript<ViewDefaultWithScrollList, ServerListScript<HView>> {
public:
    void OnInit() override;
    void OnBtnBack();
    bool OnBtnEscape() override { return true; }
};

// The same screen whose template carries a top bar.
class ViewDefaultWithScrollListTopbar
    : public PublishedScript<ViewDefaultWithScrollListTopbar, ViewDefaultWithScrollList> {};

}  // namespace vesko
