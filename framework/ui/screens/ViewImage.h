#pragma once

#include <memory>
#include <string>

#include "framework/ui/screens/ImageScreen.h"
#include "platform/engine/FrameTask.h"

namespace vesko {

// The image viewer that the navigation's PushImageView pushes when the picture is not opened by the system's
// viewer: the texture given, or else the picture of the address loaded through the download cache, shown
// whole in the zoom view. "BtnRotateR" turns it, "BtnDownload" saves it into the photo album (through the
// application's hook) and tells so in a toast. An address that cannot be loaded leaves the screen empty.
class ViewImage : public ImageScreen {
public:
    // The album copy is shrunk to fit this square.
    static constexpr float kAlbumMaxSize = 1920;
    static constexpr float kToastSeconds = 3;

    std::string m_strImageUrl;

    ViewImage() = default;
    ViewImage(const ViewImage& a_other) : ImageScreen(a_other) {}

    void OnInit() override;
    void OnBtnDownload();

protected:
    void ReadBag(const HParams& a_params) override;

private:
    engine::FrameTask LoadTask();
    // At the dispatcher's pass after next, when the layout is in place.
    void ShowLater();
};

}  // namespace vesko
