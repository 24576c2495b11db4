#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

namespace vesko {

// Once at start, centre-anchors its own rectangle (size unchanged) and shifts and resizes it by offsets
// chosen for the screen's aspect ratio, optionally only on one platform.
//
// The ratio is the screen's long side over its short side as the device holds it (height over width, the two
// swapped in landscape). A row applies only to its own ratio, within 0.0001: 3:2, 4:3, 16:9 or 21:9. Every
// other screen, also one between two rows, gets the default offsets alone.
class HScreenOffset : public engine::Component {
public:
    enum class DEVICE_TYPE { All = 0, ANDROID_ONLY = 1, iOS_ONLY = 2 };

    DEVICE_TYPE ApplyDevice = DEVICE_TYPE::All;
    engine::Vec3 Default_Offset{};
    engine::Vec3 AspectRatio3_2_Offset{};
    engine::Vec3 AspectRatio4_3_Offset{};
    engine::Vec3 AspectRatio16_9_Offset{};
    engine::Vec3 AspectRatio21_9_Offset{};
    // x width, y height.
    engine::Vec3 Default_Size_Offset{};
    engine::Vec3 AspectRatio3_2_Size_Offset{};
    engine::Vec3 AspectRatio4_3_Size_Offset{};
    engine::Vec3 AspectRatio16_9_Size_Offset{};
    engine::Vec3 AspectRatio21_9_Size_Offset{};

    // The local position and the size before the offsets.
    engine::Vec3 originPos() const { return OriginPos; }
    engine::Vec3 originSize() const { return OriginSize; }

    static void DescribeKind(engine::KindBuilder<HScreenOffset>& a_b);

    void Start() override;

private:
    bool AppliesHere() const;

    engine::Vec3 OriginPos{};
    engine::Vec3 OriginSize{};
};

}  // namespace vesko
