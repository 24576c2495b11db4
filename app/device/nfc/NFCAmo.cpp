/*
 * Turns the raw fields of a patch payload into a temperature in one of two ways, chosen by the
 * sensor byte: a digital sensor's value takes one linear formula, while a thermistor's channel
 * readings are calibrated, corrected for drift, checked and then converted. Decode runs the steps
 * and leaves its working values in statics; CalcThermistor reads calcVal_b from there, so it must
 * be set before the conversion.
 */
#include "app/device/nfc/NFCAmo.h"

#include <climits>
#include <cmath>

namespace vesko {

namespace {

constexpr int kMaxChannel = 4084;
constexpr int kMaxChannel3Drift = 29;
constexpr int kMinVoltRef = 2559;
constexpr int kMaxVoltRef = 3128;

int U16(std::span<const uint8_t> a_payload, size_t a_offset) {
    return static_cast<int>(a_payload[a_offset]) << 8 | static_cast<int>(a_payload[a_offset + 1]);
}

NFCAmo::Decoded Fail(const char* a_strToastKey, const char* a_strDebugLine) {
    return {-1.0f, a_strToastKey, a_strDebugLine};
}

}  // namespace

void NFCAmo::ResetWorkingValues() {
    calcVal_ch2Ref = 1674.0f;
    calcVal_ch3Ref = 2240.0f;
    calcVal_b = 0.0f;
}

NFCAmo::Decoded NFCAmo::Decode(std::span<const uint8_t> a_payload) {
    if (a_payload.size() < kPayloadSize) return {};
    const uint8_t sensor = a_payload[2];
    const int temp_raw = U16(a_payload, 11);
    const int volt_ref = U16(a_payload, 13);
    const int volt_sense = U16(a_payload, 15);
    int adc_ch2 = U16(a_payload, 17);
    const int cal_ch2 = U16(a_payload, 19);
    const int offset_ch2 = a_payload[21];
    int adc_ch3 = U16(a_payload, 22);
    const int cal_ch3 = U16(a_payload, 24);
    const int ref_ch3 = U16(a_payload, 26);

    if (sensor == 'a' || sensor == 'A') {
        // Maps 0 to 65535 onto -45 to 130 degrees: a raw 31457 gives about 39.0. Zero and below
        // count as a failed measurement.
        const float t = static_cast<float>(temp_raw) * 175.0f / 65535.0f - 45.0f;
        if (t > 0) return {t, nullptr, nullptr};
        return Fail("error_nfc_02", nullptr);
    }
    if (adc_ch2 > kMaxChannel || adc_ch3 > kMaxChannel) return Fail("error_nfc_01", "센서 불량 오류");
    if (Flag_Ch2Cal) adc_ch2 = Calibration_R(adc_ch2, cal_ch2);
    if (Flag_Ch3Cal) adc_ch3 = Calibration_R(adc_ch3, cal_ch3);
    // Moves channel 2 by as much as channel 3 strays from its reference: with channel 3 at 2250
    // and a reference of 2240, channel 2 goes down by 10.
    if (Flag_Ch3Offset) {
        calcVal_ch3Ref = static_cast<float>(ref_ch3);
        adc_ch2 =
            static_cast<int>(calcVal_ch3Ref + static_cast<float>(adc_ch2) - static_cast<float>(adc_ch3));
    }
    if (Flag_Ch2Offset) {
        calcVal_ch2Ref = DEFINE_ch2Ref - static_cast<float>(offset_ch2);
        // Shifts the line so that it meets 38 degrees at the patch's own reference: an offset of 0
        // gives 38 - (-0.02375 * 1674 + 77.0798), about 0.678.
        calcVal_b = calcVal_ch2_C - (calcVal_a * calcVal_ch2Ref + calcVal_K);
    } else {
        calcVal_b = 0.0f;
    }
    const int drift = adc_ch3 - ref_ch3;
    if (drift < -kMaxChannel3Drift || drift > kMaxChannel3Drift)
        return Fail("error_nfc_02", "NFC 통신장애 (센서 측정 오류)");
    if (volt_ref < kMinVoltRef || volt_ref > kMaxVoltRef)
        return Fail("error_nfc_03", "NFC 통신장애 (전압 불안정)");
    // The range check above has ruled out a zero volt_ref. At 2800, a volt_sense of 4143 gives 3.7
    // and is refused.
    if (2.0 * (volt_sense + 1) * 1.25 / volt_ref >= 3.7)
        return Fail("error_nfc_03", "NFC 통신장애 (전압 불안정 #2)");
    return {CalcThermistor(adc_ch2), nullptr, nullptr};
}

// Above 2499 the calibration difference is scaled by a factor that falls as the reading grows:
// 3000 with a calibration of 2147 has d = 100 and k = 0.775, so 2922.5 is cut to 2922.
int NFCAmo::Calibration_R(int adc, int R_Cal_val) {
    const double d = static_cast<double>(R_Cal_val) - 2047.0;
    double r = 0;
    if (adc <= 2499) {
        r = adc - d;
    } else {
        const double k = ((adc <= 3599 ? 25.5 : 25.0) - adc / 100.0) / 20.0 + 1.0;
        r = adc - d * k;
    }
    if (r >= 4095.0) return 4095;
    // Only out-of-range arguments reach here; the cast must stay defined for them.
    if (!(r > static_cast<double>(INT_MIN))) return INT_MIN;
    return static_cast<int>(r);
}

float NFCAmo::CalcThermistor(int adc) {
    const float t = static_cast<float>(static_cast<double>(adc) * static_cast<double>(calcVal_a) +
                                       static_cast<double>(calcVal_K) + static_cast<double>(calcVal_b));
    if (t > 35.0f || std::isnan(t)) return t;
    const double td = t;
    // Up to 35 degrees a cubic is taken off: for 30 it is about -0.528, so the result is about
    // 30.528.
    const double correction = static_cast<double>(calcDefineVal_A) * std::pow(td, 3) +
                              static_cast<double>(calcDefineVal_B) * std::pow(td, 2) +
                              static_cast<double>(calcDefineVal_C * t) + static_cast<double>(calcDefineVal_D);
    return static_cast<float>(td - correction);
}

}  // namespace vesko
