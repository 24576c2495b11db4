#pragma once

#include "app/core/controller/UiHooksImpl.h"

namespace vesko {

// The clinic edition's answers to the user-interface framework: its own controller, server client and model;
// the rest as the parents' edition answers. It has no album.
class UiHooksH final : public UiHooksImpl {
public:
    void ReportStatistics(const std::string& a_strName, const std::string& a_strCategory,
                          int32_t a_nAmount) override;
    bool IsAppDebugMode() override;
    bool IsAppManagerHInit() override;
    HKeyValueData ServerCache(const std::string& a_strName) override;
    void SaveTextureToAlbum(std::shared_ptr<engine::Texture2D> a_texture, const std::string& a_strFileName,
                            float a_fResizeWidth, float a_fResizeHeight) override;
};

}  // namespace vesko
