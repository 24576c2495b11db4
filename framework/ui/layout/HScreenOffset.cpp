/*
 * Places a rectangle once at start by adding screen-dependent offsets to its centred position and
 * size. Start first filters by platform, then re-anchors the rectangle and records its origin, and
 * last picks a ratio row and applies the sums. The recorded origin is the base for both the
 * position and the size.
 */
#include "framework/ui/layout/HScreenOffset.h"

#include <cmath>
#include <utility>

#include "framework/ui/UiHooks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

using engine::Vec3;

namespace {

constexpr float kAspectTolerance = 0.0001f;

// The row of the aspect-ratio table for height / width, in the order the rows are tried; -1 for none.
int AspectRow(int a_nWidth, int a_nHeight) {
    // Also catches the 0 by 0 that Start passes when there is no engine, leaving the default
    // offsets alone.
    if (a_nWidth <= 0 || a_nHeight <= 0) return -1;
    const float r = static_cast<float>(a_nHeight) / static_cast<float>(a_nWidth);
    // A 1080x1920 screen gives 1.7778 and takes row 2. A 750x1334 screen gives 1.7787, about
    // 0.0009 off, and matches no row.
    const float rows[] = {3.f / 2.f, 4.f / 3.f, 16.f / 9.f, 21.f / 9.f};
    for (int i = 0; i < 4; ++i)
        if (std::fabs(r - rows[i]) < kAspectTolerance) return i;
    return -1;
}

}  // namespace

bool HScreenOffset::AppliesHere() const {
    if (ApplyDevice == DEVICE_TYPE::All) return true;
    const PlatformFlags flags = UiHooks::Get()->Platform();
    return (ApplyDevice == DEVICE_TYPE::ANDROID_ONLY && flags.bIsAndroid) ||
           (ApplyDevice == DEVICE_TYPE::iOS_ONLY && flags.bIsIOS);
}

void HScreenOffset::Start() {
    // Where the component does not apply, the rectangle is untouched and the recorded origin stays
    // zero.
    if (!AppliesHere()) return;
    engine::RectTransform* rect = engine::RectTransform::Of(object());
    if (!rect) return;
    // Read before the anchors change, since a stretched rectangle's size depends on them; the same
    // size is written back below.
    const engine::Vec2 size = rect->size();
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeWithCurrentAnchors(0, size.x);
    rect->SetSizeWithCurrentAnchors(1, size.y);
    // Taken after centring, so the offsets add to the position that belongs to the new pivot.
    OriginPos = rect->localPosition();
    OriginSize = {size.x, size.y, 0};

    int w = 0, h = 0;
    if (const engine::Engine* e = engine::Engine::current()) {
        const engine::ScreenState& screen = e->screen();
        w = screen.width;
        h = screen.height;
        // A 1920x1080 landscape screen becomes 1080x1920 here; unswapped, its ratio of 0.5625
        // would match no row.
        if (screen.orientation == engine::DeviceOrientation::LandscapeLeft ||
            screen.orientation == engine::DeviceOrientation::LandscapeRight)
            std::swap(w, h);
    }
    Vec3 position = OriginPos + Default_Offset;
    Vec3 sizeOffset = Default_Size_Offset;
    // Must keep the order of the table in AspectRow, whose result indexes it.
    const std::pair<Vec3, Vec3> rows[] = {{AspectRatio3_2_Offset, AspectRatio3_2_Size_Offset},
                                          {AspectRatio4_3_Offset, AspectRatio4_3_Size_Offset},
                                          {AspectRatio16_9_Offset, AspectRatio16_9_Size_Offset},
                                          {AspectRatio21_9_Offset, AspectRatio21_9_Size_Offset}};
    if (const int row = AspectRow(w, h); row >= 0) {
        position = position + rows[row].first;
        sizeOffset = sizeOffset + rows[row].second;
    }
    rect->SetLocalPosition(position);
    // Default and row offsets are summed first: 10 and -30 turn a width of 400 into 380. A sum of
    // zero leaves that axis as it is.
    if (sizeOffset.x != 0) rect->SetSizeWithCurrentAnchors(0, OriginSize.x + sizeOffset.x);
    if (sizeOffset.y != 0) rect->SetSizeWithCurrentAnchors(1, OriginSize.y + sizeOffset.y);
    rect->ForceUpdateRectTransforms();
}

namespace {
// The constant exists for its initializer, which registers the enum's names during static
// initialization.
[[maybe_unused]] const bool kDeviceTypeRegistered =
    engine::ComponentRegistry::Instance().RegisterEnum<HScreenOffset::DEVICE_TYPE>(
        "HScreenOffset.DEVICE_TYPE", {{"All", HScreenOffset::DEVICE_TYPE::All},
                                      {"ANDROID_ONLY", HScreenOffset::DEVICE_TYPE::ANDROID_ONLY},
                                      {"iOS_ONLY", HScreenOffset::DEVICE_TYPE::iOS_ONLY}});
}  // namespace

void HScreenOffset::DescribeKind(engine::KindBuilder<HScreenOffset>& a_b) {
    a_b.Field("ApplyDevice", &HScreenOffset::ApplyDevice)
        .Field("Default_Offset", &HScreenOffset::Default_Offset)
        .Field("AspectRatio3_2_Offset", &HScreenOffset::AspectRatio3_2_Offset)
        .Field("AspectRatio4_3_Offset", &HScreenOffset::AspectRatio4_3_Offset)
        .Field("AspectRatio16_9_Offset", &HScreenOffset::AspectRatio16_9_Offset)
        .Field("AspectRatio21_9_Offset", &HScreenOffset::AspectRatio21_9_Offset)
        .Field("Default_Size_Offset", &HScreenOffset::Default_Size_Offset)
        .Field("AspectRatio3_2_Size_Offset", &HScreenOffset::AspectRatio3_2_Size_Offset)
        .Field("AspectRatio4_3_Size_Offset", &HScreenOffset::AspectRatio4_3_Size_Offset)
        .Field("AspectRatio16_9_Size_Offset", &HScreenOffset::AspectRatio16_9_Size_Offset)
        .Field("AspectRatio21_9_Size_Offset", &HScreenOffset::AspectRatio21_9_Size_Offset);
}

VESKO_COMPONENT(HScreenOffset);

}  // namespace vesko
