#pragma once

#include <string>

#include "features/home/MainServerData.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko {

class HDicMark;
class ViewMain;

// The row of notice pictures at the top of the main screen ("LayoutMainNotice"), laid out again on every
// refresh in the Korean locale from the data set "APPDATA" > "MAIN_NOTICE_TOP" while "MAIN_NOTICE_TOP_YN_V2"
// is on: the entries of the platform prefix ("A_KO_"), else of the English fallback ("A_EN_"); "CNT" pictures
// (1 to 3) in the row of that many cells, packaged ("resource:" paths, "[language]" for the language code)
// or downloaded through the image cache, each with its background colour and screen link. One per screen
// object; its task runs on the screen.
class MainTopNotice {
public:
    // Starts the layout as a frame task of the screen; a later start makes an earlier one's late downloads
    // count for nothing.
    void Start(ViewMain& a_view);

    // A packaged picture path of an entry: none for a path that would leave the packaged images.
    static std::string PackagedPath(std::string a_strImage);

private:
    engine::FrameTask Run(ViewMain& a_view, int a_nGeneration);
    // One cell; true when a packaged picture was shown in it.
    bool LayOutCell(ViewMain& a_view, int a_nCount, int a_nIndex, const HKeyValueDataNode* a_entry,
                    int a_nGeneration);
    void ShowDownloaded(ViewMain& a_view, int a_nCount, int a_nIndex, engine::SpriteHandle a_sprite,
                        const std::string& a_strBackground);

    int m_nGeneration = 0;
    MainServerData m_log;
};

}  // namespace vesko
