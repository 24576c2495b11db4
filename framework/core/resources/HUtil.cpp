/*
 * Answers small independent questions about reachability, text digests, distances, scaled sizes
 * and packed bytes. The functions neither call one another nor keep anything between calls. Only
 * the reachability test reads outside state, and only a failed digest writes to the log.
 */
#include "framework/core/resources/HUtil.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>

#include "framework/core/AppHooks.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"

namespace vesko {

bool HUtil::IsConnectedInternet() {
    // Offline mode is decided first, so the platform is not asked at all while it is on.
    if (AppHooks::Get()->Offline().OFFLINE_MODE) return false;
    return engine::Platform::InternetReachability() != engine::NetworkReachability::NotReachable;
}

std::string HUtil::MD5(std::string_view strToEncrypt) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest answers 1 on success and sets length, 16 for MD5, which gives 32 characters
    // below. An empty result therefore means failure, as even empty text has a full digest.
    if (EVP_Digest(strToEncrypt.data(), strToEncrypt.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        engine::Log::Exception("HUtil.MD5 failed");
        return "";
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half goes first, so the byte 0x3F becomes "3f".
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

double HUtil::distance(double P1_latitude, double P1_longitude, double P2_latitude, double P2_longitude) {
    if (P1_latitude == P2_latitude && P1_longitude == P2_longitude) return 0;
    constexpr double kPi = 3.141592653589793;
    constexpr double kOneMinusF = 0.9966471893;
    constexpr double kB = 6356752.31414091;
    const auto radians = [](double a_deg) { return a_deg * kPi / 180; };

    // Latitudes are first reduced to the auxiliary sphere, tan U = (1 - f) tan(latitude), and the
    // angles below are measured on that sphere.
    const double u1 = std::atan(kOneMinusF * std::tan(radians(P1_latitude)));
    const double u2 = std::atan(kOneMinusF * std::tan(radians(P2_latitude)));
    const double lambda = radians(P2_longitude) - radians(P1_longitude);
    const double sinU1 = std::sin(u1), cosU1 = std::cos(u1), sinU2 = std::sin(u2), cosU2 = std::cos(u2);
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);

    const double a = cosU2 * sinLambda;
    const double b = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    const double sinSqSigma = a * a + b * b;
    const double sinSigma = std::sqrt(sinSqSigma);
    const double cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    // Taking the angle from both sine and cosine keeps it accurate for very close and nearly
    // opposite points, where an arc cosine alone loses digits.
    const double sigma = std::atan2(sinSigma, cosSigma);
    // Rounding can put the quotient a step beyond 1, where the arc sine has no value.
    const double sinAlpha = sinSqSigma == 0 ? 0 : std::clamp(cosU1 * cosU2 * sinLambda / sinSigma, -1.0, 1.0);
    const double cosAlpha = std::cos(std::asin(sinAlpha));
    const double cosSqAlpha = cosAlpha * cosAlpha;
    const double cos2SigmaM = cosSqAlpha == 0 ? 0 : cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha;
    // The quotient is (a² - b²) / b² of the ellipsoid's axes. Along the equator cosSqAlpha is
    // practically 0, so bigA becomes 1, bigB vanishes and the result is kB times sigma.
    const double uSq = cosSqAlpha * 272331607433.1797 / 40408299983335.82;
    const double bigA = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
    const double bigB = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
    const double deltaSigma =
        bigB * sinSigma *
        (cos2SigmaM + bigB / 4 *
                          (cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1) -
                           bigB / 6 * cos2SigmaM * (4 * sinSqSigma - 3) * (4 * cos2SigmaM * cos2SigmaM - 3)));
    return kB * bigA * (sigma - deltaSigma);
}

float HUtil::GetDistance(float a_fFromX, float a_fFromY, float a_fToX, float a_fToY) {
    const float dx = a_fToX - a_fFromX, dy = a_fToY - a_fFromY;
    return std::sqrt(dx * dx + dy * dy);
}

engine::Vec2 HUtil::GetResizedSizeApplyRatio(engine::Vec2 a_vtOriginSize, float a_fNewWidth,
                                             float a_fNewHeight) {
    if (a_fNewWidth == 0 && a_fNewHeight == 0) return {0, 0};
    // For a 400 x 200 source, width 100 gives 100 x 50. Adding height 40, which is below 50, falls
    // through to 80 x 40. Each branch divides by a side of the source, so that side must not be 0.
    if (a_fNewWidth > 0) {
        const float height = a_vtOriginSize.y * a_fNewWidth / a_vtOriginSize.x;
        if (!(a_fNewHeight > 0 && a_fNewHeight < height)) return {a_fNewWidth, height};
    }
    return {a_vtOriginSize.x * a_fNewHeight / a_vtOriginSize.y, a_fNewHeight};
}

int32_t HUtil::ByteToInt(std::span<const uint8_t> a_bytes) {
    uint32_t value = 0;
    // Unsigned arithmetic lets older bytes shift out at the top without overflow: {1, 2} gives
    // 258, a fifth byte pushes out the first, and four 0xFF bytes give -1 after the cast.
    for (uint8_t b : a_bytes) value = (value << 8) + b;
    return static_cast<int32_t>(value);
}

}  // namespace vesko
