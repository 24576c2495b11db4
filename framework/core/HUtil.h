#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace vesko {

// Stateless helpers the framework and the screens share. MD5, the distances, the size ratio and ByteToInt are
// pure and may run on any thread; IsConnectedInternet is called on the main thread.
class HUtil {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};

    // True when the application is not in offline mode and the device reports some network reachability.
    static bool IsConnectedInternet();

    // The MD5 digest of the text's bytes as 32 lowercase hexadecimal digits.
    static std::string MD5(std::string_view strToEncrypt);

    // Metres between two points (degrees) on the WGS-84 ellipsoid by a single pass of Vincenty's inverse
    // formula: the longitude difference is taken as lambda and never refined, so two points on the equator
    // measure along the polar radius. Identical points give exactly 0.
    static double distance(double P1_latitude, double P1_longitude, double P2_latitude, double P2_longitude);
    // The plane distance.
    static float GetDistance(float a_fFromX, float a_fFromY, float a_fToX, float a_fToY);

    // The source size scaled to the new width (when positive), unless the new height is positive and smaller
    // than the height that gives; else scaled to the new height. Both 0 gives (0, 0).
    static engine::Vec2 GetResizedSizeApplyRatio(engine::Vec2 a_vtOriginSize, float a_fNewWidth = 0,
                                                 float a_fNewHeight = 0);

    // The bytes read as a big-endian number; only the last four survive. 0 for no bytes.
    static int32_t ByteToInt(std::span<const uint8_t> a_bytes);
};

}  // namespace vesko
