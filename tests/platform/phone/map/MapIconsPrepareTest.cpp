#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/media/Texture2D.h"
#include "platform/phone/map/MapIcons.h"

using namespace vesko;

namespace {

// Every pixel of a surface, row by row without the stride's padding.
std::vector<uint8_t> Bytes(cairo_surface_t* a_s) {
    cairo_surface_flush(a_s);
    const int w = cairo_image_surface_get_width(a_s), h = cairo_image_surface_get_height(a_s);
    const int stride = cairo_image_surface_get_stride(a_s);
    const uint8_t* data = cairo_image_surface_get_data(a_s);
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y) out.insert(out.end(), data + y * stride, data + y * stride + w * 4);
    return out;
}

// A picture whose rows, colours and opacities all differ, so that a flipped, unpremultiplied or unfaded
// copy shows.
std::shared_ptr<engine::Texture2D> Picture(engine::TextureFormat a_format, int a_nWidth, int a_nHeight) {
    auto t = engine::Texture2D::Create(a_nWidth, a_nHeight, a_format);
    std::vector<engine::Color32> pixels;
    for (int i = 0; i < a_nWidth * a_nHeight; ++i)
        pixels.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11),
                          static_cast<uint8_t>(i * 5 + 3), static_cast<uint8_t>(i * 53 % 256)});
    t->SetPixels32(pixels);
    t->Apply();
    return t;
}

}  // namespace

// A picture made ahead, off the frame, draws exactly as the one a marker makes from its texture when it is
// added, at full opacity and at the marker's own.
TEST(MapIconsPrepareTest, APreparedPictureIsTheOneAMarkerWouldMake) {
    struct Case {
        const char* name;
        engine::TextureFormat format;
        int width;
        int height;
        float alpha;
    };
    const Case cases[] = {{"captured RGBA", engine::TextureFormat::RGBA32, 7, 5, 0.8f},
                          {"read through its pixels", engine::TextureFormat::RGB24, 4, 6, 0.8f},
                          {"opaque", engine::TextureFormat::RGBA32, 3, 3, 1.0f},
                          {"faint", engine::TextureFormat::RGBA32, 5, 2, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<engine::Texture2D> texture = Picture(c.format, c.width, c.height);
        phone::MapIcons icons;
        const std::shared_ptr<const phone::MapIconImage> made = icons.FromTexture(texture.get());
        const std::shared_ptr<const phone::MapIconImage> prepared =
            phone::MapIcons::Prepare(*texture, c.alpha);
        ASSERT_TRUE(made && prepared);
        EXPECT_FALSE(prepared->plain());
        EXPECT_EQ(prepared->width(), c.width);
        EXPECT_EQ(prepared->height(), c.height);
        EXPECT_EQ(Bytes(prepared->surface()), Bytes(made->surface()));
        EXPECT_EQ(Bytes(prepared->WithAlpha(c.alpha)), Bytes(made->WithAlpha(c.alpha)));
    }
}
